/*
 * Lists the terms of the open profile, narrows them whenever the keyword changes, and hands the
 * object of the current row to CentreFoundObject. onShown loads the terms and a name lookup into
 * m_rows, using the database of m_profileData, which the two callbacks given to whileShown bind
 * and release. A new keyword recomputes only the positions; the grid then reads its cells through
 * them into the unchanged terms. onHidden drops all of it.
 */
#include "learning/catalogue.h"

#include "learning/foundobject.h"
#include "store/layout.h"
#include "store/names.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>

namespace orv {

CatalogueDialog* catalogueDialog = nullptr;

namespace {
const QColor Fuchsia(0xff, 0x00, 0xff);
const QColor NameColour(0x60, 0x60, 0x60);
// These values must match the order of the columns given to setColumns: cellText and the hiding of
// the first column both rely on it.
enum { ObjectIdColumn = 0, TermColumn = 1, NameColumn = 2 };
} // namespace

// A grid row is not an entry of terms: with positions {4, 9}, row 1 shows entry 9. The row is not
// checked, so it must lie below rowCount().
QString CatalogueRows::cellText(int row, int column) const {
    const int position = positions[size_t(row)];
    switch (column) {
    case ObjectIdColumn:
        return terms.objectIdAt(position);
    case TermColumn:
        return terms.termAt(position);
    default:
        return names ? names->of(terms.objectIdAt(position)) : QString();
    }
}

QString CatalogueRows::objectIdAt(int row) const {
    return cellText(row, ObjectIdColumn);
}

void CatalogueRows::clear() {
    // The positions index into terms, so both are emptied together.
    terms = TermCatalogue();
    positions = {};
    names.reset();
}

CatalogueDialog::CatalogueDialog(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Алфавитный каталог"));
    setFixedBorder();
    setFixedSize(513, 417);

    m_keywordLabel = new QLabel(QStringLiteral("Ключевое слово"), this);
    m_keywordLabel->setFont(boldFont(m_keywordLabel->font(), 24));
    m_keywordLabel->setGeometry(8, 4, 497, 30);

    m_keywordEdit = new QLineEdit(this);
    m_keywordEdit->setFont(boldFont(m_keywordEdit->font(), 16));
    m_keywordEdit->setGeometry(8, 36, 497, 28);
    m_keywordEdit->setMaxLength(int(TermLimit));
    m_keywordEdit->installEventFilter(this);

    m_termGrid = new RecordGrid(this);
    m_termGrid->setFont(boldFont(m_termGrid->font(), 19));
    QPalette text = m_termGrid->palette();
    text.setColor(QPalette::Text, Fuchsia);
    m_termGrid->setPalette(text);
    m_termGrid->setGeometry(8, 68, 497, 305);
    // The width left for the visible columns; the 60 of ObjectID is not counted because onShown
    // hides that column. The name takes the remainder, so rounding loses no pixel: of 451, the
    // term gets 270 and the name 181.
    const int width = 497 - 2 * m_termGrid->frameWidth() - m_termGrid->indicatorWidth() -
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int termWidth = width * 3 / 5;
    m_termGrid->setColumns({{QStringLiteral("ObjectID"), 60},
                            {QStringLiteral("Term"), termWidth},
                            {QStringLiteral("ObjectName"), width - termWidth, true, NameColour}});
    m_termGrid->setSource(&m_rows);

    const FinderButtons buttons = finderButtons(this, 69, 267, 378);
    m_okButton = buttons.ok;
    m_cancelButton = buttons.cancel;

    whileShown(holdOpenProfile(m_profileData), releaseProfile(m_profileData));
    connectGuarded(m_keywordEdit, &QLineEdit::textChanged, this,
                   &CatalogueDialog::onKeywordChanged);
    connectGuarded(m_okButton, &QPushButton::clicked, this, &CatalogueDialog::openChosenObject);
    connectGuarded(m_cancelButton, &QPushButton::clicked, this, &CatalogueDialog::reject);
}

void CatalogueDialog::onShown() {
    m_rows.terms = ReadTermCatalogue(m_profileData.database());
    m_rows.names = std::make_unique<ObjectNames>(m_profileData.database());
    m_termGrid->column(ObjectIdColumn).visible = false;
    {
        // Clearing a keyword left from the last showing would emit textChanged and filter at once.
        // Blocked, the filter runs exactly once below, also when the field was already empty and
        // no signal would come.
        const QSignalBlocker quiet(m_keywordEdit);
        m_keywordEdit->clear();
    }
    onKeywordChanged();
    m_keywordEdit->setFocus();
}

// The filter is off while the dialog is closed: nothing of the profile stays in memory.
void CatalogueDialog::onHidden() {
    m_rows.clear();
    m_termGrid->rowsChanged();
}

void CatalogueDialog::onKeywordChanged() {
    m_rows.positions = positionsBeginningWith(m_rows.terms, m_keywordEdit->text());
    m_termGrid->rowsChanged();
}

void CatalogueDialog::openChosenObject() {
    // The current row is read only when there are rows; an empty list passes no object. The dialog
    // closes only when the object became the centre.
    if (CentreFoundObject(m_rows.rowCount() == 0
                              ? std::nullopt
                              : std::optional(m_rows.objectIdAt(m_termGrid->currentRow()))))
        accept();
}

bool CatalogueDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_keywordEdit && passListKey(event, m_termGrid))
        return true;
    return DialogBase::eventFilter(watched, event);
}

} // namespace orv
