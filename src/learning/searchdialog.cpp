/*
 * Searches the profile's objects as the user types and makes the chosen one the navigator's
 * centre. onShown() reads the index into m_rows.Index; onWordsChanged() then replaces m_rows.Hits
 * with what the index finds, and the grid draws its cells from m_rows. A hit gets its name, text
 * and path from that same index, so hits must not outlive it. After a change to the hits the grid
 * needs rowsChanged().
 */
#include "learning/searchdialog.h"

#include "learning/foundobject.h"
#include "platform/freedmemory.h"
#include "store/layout.h"
#include "store/names.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>

namespace orv {

SearchDialog* searchDialog = nullptr;

namespace {
const QColor MatchColour(0x60, 0x60, 0x60);
const QColor PathColour(0x20, 0x50, 0x90);
// The words typed are a line of the size of a term: longer would find nothing more.
constexpr int WordsLimit = 255;
} // namespace

QString matchCaption(SearchMatch match) {
    switch (match) {
    case SearchMatch::Name:
        return QStringLiteral("имя");
    case SearchMatch::Term:
        return QStringLiteral("термин");
    case SearchMatch::Question:
        return QStringLiteral("вопрос");
    case SearchMatch::Answer:
        return QStringLiteral("ответ");
    }
    return QString();
}

// simplified() turns line breaks and runs of spaces into one space, so a question of several lines
// fits in one row. The row is not checked: it must be below rowCount().
QString SearchRows::cellText(int row, int column) const {
    const SearchHit& hit = Hits[size_t(row)];
    switch (column) {
    case NameColumn:
        return Index.nameOf(hit.object).simplified();
    case MatchColumn:
        return matchCaption(Index.matchOf(hit.text));
    case TextColumn:
        return Index.textOf(hit.text).simplified();
    default:
        return joinedNamePath(Index.ancestorNames(hit.object)).simplified();
    }
}

QString SearchRows::objectIdAt(int row) const {
    return Index.objectIdOf(Hits[size_t(row)].object);
}

void SearchRows::clear() {
    Index = ObjectSearch();
    Hits = {};
}

SearchDialog::SearchDialog(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Поиск"));
    setFixedBorder();
    setFixedSize(860, 560);

    auto* title = new QLabel(QStringLiteral("Найти слова в именах, терминах и вопросах"), this);
    title->setFont(boldFont(title->font(), 18));
    title->setGeometry(8, 4, 844, 28);

    m_wordsEdit = new QLineEdit(this);
    m_wordsEdit->setFont(boldFont(m_wordsEdit->font(), 16));
    m_wordsEdit->setGeometry(8, 34, 844, 30);
    m_wordsEdit->setMaxLength(WordsLimit);
    m_wordsEdit->setClearButtonEnabled(true);
    m_wordsEdit->installEventFilter(this);

    m_foundLabel = new QLabel(this);
    m_foundLabel->setTextFormat(Qt::PlainText);
    m_foundLabel->setGeometry(8, 68, 844, 20);

    m_resultGrid = new RecordGrid(this);
    m_resultGrid->setFont(boldFont(m_resultGrid->font(), 15));
    m_resultGrid->setGeometry(8, 92, 844, 418);
    const int width = 844 - 2 * m_resultGrid->frameWidth() - m_resultGrid->indicatorWidth() -
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Multiplied before dividing, as 25 / 100 alone is 0 in integers. The path takes the
    // remainder, so rounding loses no pixel: a width of 810 gives 202, 72 and 283, and leaves 253.
    const int name = width * 25 / 100, match = width * 9 / 100, text = width * 35 / 100;
    m_resultGrid->setColumns(
        {{QStringLiteral("ObjectName"), name},
         {QStringLiteral("Match"), match, true, MatchColour},
         {QStringLiteral("Text"), text},
         {QStringLiteral("Path"), width - name - match - text, true, PathColour}});
    m_resultGrid->setSource(&m_rows);
    m_resultGrid->installEventFilter(this);
    // Keys arrive at the grid itself but mouse events at its viewport, so both are watched.
    m_resultGrid->viewport()->installEventFilter(this);

    const FinderButtons buttons = finderButtons(this, 241, 442, 518);
    m_okButton = buttons.ok;
    m_cancelButton = buttons.cancel;

    // onShown() reads through m_profile, so the connection has to be set before it runs. On
    // closing, the data set is closed before its connection is dropped.
    whileShown([this] { m_profile.setConnection(connectionString()); },
               [this] {
                   m_profile.close();
                   m_profile.setConnection(QString());
               });
    connectGuarded(m_wordsEdit, &QLineEdit::textChanged, this, &SearchDialog::onWordsChanged);
    connectGuarded(m_okButton, &QPushButton::clicked, this, &SearchDialog::goToChosen);
    connectGuarded(m_cancelButton, &QPushButton::clicked, this, &SearchDialog::reject);
}

void SearchDialog::onShown() {
    m_rows.Index = ObjectSearch::read(m_profile.database());
    {
        // Clearing emits textChanged only if there was text. With the signal blocked and the
        // direct call below, the search runs exactly once either way.
        const QSignalBlocker quiet(m_wordsEdit);
        m_wordsEdit->clear();
    }
    onWordsChanged();
    m_wordsEdit->setFocus();
}

// Nothing of the profile stays in memory while the dialog is closed.
void SearchDialog::onHidden() {
    m_rows.clear();
    m_resultGrid->rowsChanged();
    // Comes last, once the index has been let go.
    ReturnFreedMemory();
}

void SearchDialog::onWordsChanged() {
    m_rows.Hits = m_rows.Index.find(m_wordsEdit->text());
    m_resultGrid->rowsChanged();
    // Tells a field without words to search for apart from a search that found nothing.
    m_foundLabel->setText(searchWords(m_wordsEdit->text()).isEmpty()
                              ? QStringLiteral("Введите слово или несколько слов.")
                          : m_rows.Hits.empty()
                              ? QStringLiteral("Ничего не найдено")
                              : QStringLiteral("Найдено объектов: %1").arg(m_rows.Hits.size()));
}

void SearchDialog::goToChosen() {
    // objectIdAt() needs an existing row, so an empty list passes no identifier instead. The
    // dialog stays open unless CentreFoundObject() returns true.
    if (CentreFoundObject(m_rows.rowCount() == 0
                              ? std::nullopt
                              : std::optional(m_rows.objectIdAt(m_resultGrid->currentRow()))))
        accept();
}

bool SearchDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_wordsEdit && passListKey(event, m_resultGrid))
        return true;
    if (watched == m_resultGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { goToChosen(); });
            return true;
        }
    }
    if (watched == m_resultGrid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The press before it has made the row under the pointer the current one; below the
        // last row there is none.
        const auto* click = static_cast<QMouseEvent*>(event);
        // With topRow() 5, a click at y = 47 and rows 20 high, this is 5 + 2 = 7. The number
        // serves only to rule out the space below the last row; goToChosen() takes the grid's
        // current row.
        const int row =
            m_resultGrid->topRow() + click->position().toPoint().y() / m_resultGrid->rowHeight();
        if (click->button() == Qt::LeftButton && row < m_rows.rowCount())
            guarded([this] { goToChosen(); });
        // Double clicks end here, also those of other buttons or below the rows.
        return true;
    }
    return DialogBase::eventFilter(watched, event);
}

} // namespace orv
