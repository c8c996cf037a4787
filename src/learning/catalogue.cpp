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
enum { ObjectIdColumn = 0, TermColumn = 1, NameColumn = 2 };
} // namespace

QString CatalogueRows::cellText(int row, int column) const {
    const int position = Rows[size_t(row)];
    switch (column) {
    case ObjectIdColumn:
        return Terms.objectIdAt(position);
    case TermColumn:
        return Terms.termAt(position);
    default:
        return Names ? Names->of(Terms.objectIdAt(position)) : QString();
    }
}

QString CatalogueRows::objectIdAt(int row) const {
    return cellText(row, ObjectIdColumn);
}

void CatalogueRows::clear() {
    Terms = TermCatalogue();
    Rows = {};
    Names.reset();
}

CatalogueDialog::CatalogueDialog(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Алфавитный каталог"));
    setFixedBorder();
    setFixedSize(513, 417);

    Label1 = new QLabel(QStringLiteral("Ключевое слово"), this);
    Label1->setFont(boldFont(Label1->font(), 24));
    Label1->setGeometry(8, 4, 497, 30);

    Edit1 = new QLineEdit(this);
    Edit1->setFont(boldFont(Edit1->font(), 16));
    Edit1->setGeometry(8, 36, 497, 28);
    Edit1->setMaxLength(int(TermLimit));
    Edit1->installEventFilter(this);

    DBGrid1 = new RecordGrid(this);
    DBGrid1->setFont(boldFont(DBGrid1->font(), 19));
    QPalette text = DBGrid1->palette();
    text.setColor(QPalette::Text, Fuchsia);
    DBGrid1->setPalette(text);
    DBGrid1->setGeometry(8, 68, 497, 305);
    const int width = 497 - 2 * DBGrid1->frameWidth() - DBGrid1->indicatorWidth() -
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int termWidth = width * 3 / 5;
    DBGrid1->setColumns({{QStringLiteral("ObjectID"), 60},
                         {QStringLiteral("Term"), termWidth},
                         {QStringLiteral("ObjectName"), width - termWidth, true, NameColour}});
    DBGrid1->setDataSource(&DataSource1);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                              QStringLiteral("OK"), this);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                              QStringLiteral("Отмена"), this);
    for (QPushButton* b : {BitBtn1, BitBtn2})
        b->setFont(boldFont(b->font(), 19));
    BitBtn1->setGeometry(69, 378, 177, 33);
    BitBtn2->setGeometry(267, 378, 177, 33);
    BitBtn1->setDefault(true);

    whileShown([this] { ADOQuery1.setConnection(connectionString()); },
               [this] {
                   ADOQuery1.close();
                   ADOQuery1.setConnection(QString());
               });
    connectGuarded(Edit1, &QLineEdit::textChanged, this, &CatalogueDialog::Edit1Change);
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &CatalogueDialog::BitBtn1Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &CatalogueDialog::BitBtn2Click);
}

void CatalogueDialog::FormShow() {
    DataSource1.Terms = ReadTermCatalogue(ADOQuery1.database());
    DataSource1.Names = std::make_unique<ObjectNames>(ADOQuery1.database());
    DBGrid1->column(ObjectIdColumn).visible = false;
    {
        const QSignalBlocker quiet(Edit1);
        Edit1->clear();
    }
    Edit1Change();
    Edit1->setFocus();
}

// The filter is off while the dialog is closed: nothing of the profile stays in memory.
void CatalogueDialog::FormHide() {
    DataSource1.clear();
    DBGrid1->rowsChanged();
}

void CatalogueDialog::Edit1Change() {
    DataSource1.Rows = positionsBeginningWith(DataSource1.Terms, Edit1->text());
    DBGrid1->rowsChanged();
}

void CatalogueDialog::BitBtn1Click() {
    if (CentreFoundObject(DataSource1.rowCount() == 0
                              ? std::nullopt
                              : std::optional(DataSource1.objectIdAt(DBGrid1->currentRow()))))
        accept();
}

void CatalogueDialog::BitBtn2Click() {
    reject();
}

bool CatalogueDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && passListKey(event, DBGrid1))
        return true;
    return DialogBase::eventFilter(watched, event);
}

} // namespace orv
