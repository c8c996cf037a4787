/*
 * Ties text fields, memos and a row of navigation buttons to one DataSet through a DataSource.
 * Controls attach themselves when built; the source moves or edits the set and then has them
 * redraw the row or only their state. Typing goes the other way: the first keystroke puts the row
 * in edit mode, and the text stays in the control until post collects it. Moves and inserts post a
 * pending edit first, while cancel drops it.
 */
#include "learning/dbcontrols.h"

#include "platform/guard.h"
#include "platform/ui.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <algorithm>

namespace orv {

// ---- data source ----

DataSource::DataSource(DataSet& dataSet, QObject* parent) : QObject(parent), m_set(dataSet) {}

// The source keeps a plain pointer; the control's destructor takes it out again. The order of
// attaching is the order in which controls are shown and stored.
void DataSource::attach(DataControl* control) {
    m_controls.push_back(control);
}

void DataSource::detach(DataControl* control) {
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
}

// A row in edit mode counts even when recNo is negative, so the fields accept typing there too.
bool DataSource::hasRow() const {
    return m_set.active() && (m_set.recNo() >= 0 || m_set.editing());
}

void DataSource::showRows() {
    for (DataControl* c : m_controls)
        c->showRow();
}

void DataSource::showStates() {
    for (DataControl* c : m_controls)
        c->showState();
}

void DataSource::dataChanged() {
    showRows();
}

// Moving away from a row being edited stores it, as the navigator's post would.
void DataSource::leaveRow() {
    // An error thrown by post leaves the calling move before the set has moved, so the row being
    // edited stays current.
    if (m_set.active() && m_set.editing())
        post();
}

void DataSource::first() {
    leaveRow();
    m_set.first();
    showRows();
}

void DataSource::prior() {
    leaveRow();
    m_set.prior();
    showRows();
}

void DataSource::next() {
    leaveRow();
    m_set.next();
    showRows();
}

void DataSource::last() {
    leaveRow();
    m_set.last();
    showRows();
}

void DataSource::insert() {
    // The pending row is stored before the new one begins. AfterInsert runs before the redraw, so
    // values it sets in the new row appear with it.
    leaveRow();
    m_set.insert();
    try {
        if (AfterInsert)
            AfterInsert();
    } catch (...) {
        showRows(); // the controls show the row as it stands; the error goes on
        throw;
    }
    showRows();
}

void DataSource::remove() {
    m_set.remove();
    showRows();
}

void DataSource::edit() {
    if (m_set.editing())
        return;
    m_set.edit();
    // The row's values are the same as before, so only read-only states and buttons need updating.
    showStates();
}

void DataSource::beginEdit() {
    // Runs on every change the user types, but acts only on the first: after that the set is
    // already editing.
    if (m_set.active() && !m_set.editing() && m_set.recNo() >= 0) {
        m_set.edit();
        showStates(); // not the rows: the control typed into keeps its keystroke
    }
}

void DataSource::post() {
    if (!m_set.active() || !m_set.editing())
        return;
    // The controls write their text into the set before it is posted. If one of them throws, the
    // post is not reached and the redraw does not happen, so the typed text stays in the controls.
    for (DataControl* c : m_controls)
        c->storeRow();
    m_set.post();
    showRows();
}

void DataSource::cancel() {
    m_set.cancel();
    // The redraw replaces the typed text with the set's values and clears the modified flags, so a
    // later post does not store the dropped text.
    showRows();
}

void DataSource::refresh() {
    if (m_set.editing())
        return;
    // The position is taken before reopening and limited to the rows that are left: position 7
    // with 5 rows remaining becomes 4. Position 0 or a negative one needs no move.
    const int position = m_set.recNo();
    m_set.reopen();
    if (position > 0 && m_set.recordCount() > 0)
        m_set.moveTo(std::min(position, m_set.recordCount() - 1));
    showRows();
}

// ---- controls ----

DataControl::DataControl(DataSource* source) : m_source(source) {
    // Only registers: the derived control is not built yet, so its virtual methods cannot be
    // reached from here. DBEdit, DBMemo and DBNavigator each show themselves at the end of their
    // own constructor.
    if (source)
        source->attach(this);
}

DataControl::~DataControl() {
    // Keeps the source from calling a destroyed control. The source must still exist at this
    // point.
    if (m_source)
        m_source->detach(this);
}

QString DataControl::rowText(const QString& field) const {
    // A missing source, row or field gives empty text, so a control can be shown before the set is
    // open.
    if (!m_source || !m_source->hasRow() || !m_source->dataSet().hasField(field))
        return QString();
    return m_source->dataSet().fieldText(field);
}

DBEdit::DBEdit(DataSource* source, const QString& field, QWidget* parent)
    : QLineEdit(parent), DataControl(source), m_field(field) {
    // textEdited comes only from the user's typing, not from setText, so showing a row does not
    // mark the field as modified.
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_modified = true;
        guarded([this] {
            if (this->source())
                this->source()->beginEdit();
        });
    });
    showRow();
}

void DBEdit::setFieldReadOnly(bool readOnly) {
    m_fieldReadOnly = readOnly;
    showState();
}

void DBEdit::showRow() {
    setText(rowText(m_field));
    m_modified = false;
    showState();
}

void DBEdit::showState() {
    setReadOnly(m_fieldReadOnly || !source() || !source()->hasRow());
}

void DBEdit::storeRow() {
    // An untouched field writes nothing, so a value set elsewhere, such as by AfterInsert, is not
    // overwritten with what the field shows.
    if (!m_modified || m_fieldReadOnly)
        return;
    DataSet& set = source()->dataSet();
    set.setField(m_field, text());
    // The data set reads the text as a number, and refuses it with its own message.
    if (m_integer && !text().trimmed().isEmpty())
        set.setField(m_field, set.fieldInt(m_field));
}

DBMemo::DBMemo(DataSource* source, const QString& field, QWidget* parent)
    : QPlainTextEdit(parent), DataControl(source), m_field(field) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // lines wrap at the edge
    // Unlike textEdited, textChanged also comes from setPlainText. m_showing tells the two apart;
    // without it, showing a row would start an edit.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing)
            return;
        m_modified = true;
        guarded([this] {
            if (this->source())
                this->source()->beginEdit();
        });
    });
    showRow();
}

void DBMemo::showRow() {
    m_showing = true;
    setPlainText(rowText(m_field));
    m_showing = false;
    m_modified = false;
    showState();
}

void DBMemo::showState() {
    setReadOnly(!source() || !source()->hasRow());
}

void DBMemo::storeRow() {
    if (m_modified)
        source()->dataSet().setField(m_field, toPlainText());
}

// ---- navigator ----

QString deleteRecordQuestion() {
    return QStringLiteral("Удалить запись?");
}

namespace {
struct ButtonLook {
    const char16_t* glyph;
    const char16_t* hint;
};
// In the order of NavigateButton: the constructor casts the index to that type, and the table in
// showState follows the same order.
const ButtonLook looks[DBNavigator::ButtonCount] = {
    {u"|◀", u"Первая запись"},    {u"◀", u"Предыдущая запись"},   {u"▶", u"Следующая запись"},
    {u"▶|", u"Последняя запись"}, {u"+", u"Вставить запись"},     {u"−", u"Удалить запись"},
    {u"▲", u"Изменить запись"},   {u"✓", u"Сохранить изменения"}, {u"✗", u"Отменить изменения"},
    {u"↻", u"Обновить данные"},
};

bool confirmDelete() {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"), deleteRecordQuestion(),
                    QMessageBox::Ok | QMessageBox::Cancel);
    // Enter pressed without a choice keeps the record.
    box.setDefaultButton(QMessageBox::Cancel);
    return showModal(&box) == QMessageBox::Ok;
}
} // namespace

DBNavigator::DBNavigator(DataSource* source, QWidget* parent)
    : QWidget(parent), DataControl(source) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QPushButton(QString::fromUtf16(looks[i].glyph), this);
        b->setToolTip(QString::fromUtf16(looks[i].hint));
        b->setAccessibleName(QString::fromUtf16(looks[i].hint));
        b->setFocusPolicy(Qt::NoFocus); // the field being edited keeps the keyboard
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QFont f = b->font();
        f.setPixelSize(16);
        b->setFont(f);
        layout->addWidget(b);
        Buttons[size_t(i)] = b;
        // A copy for the lambda, which outlives the loop variable.
        const auto which = NavigateButton(i);
        connect(b, &QPushButton::clicked, this,
                [this, which] { guarded([&] { BtnClick(which); }); });
    }
    showState();
}

void DBNavigator::BtnClick(NavigateButton b) {
    DataSource* s = source();
    // The enabled state doubles as the check of the action, so a direct call obeys the conditions
    // set in showState.
    if (!s || !Buttons[size_t(b)]->isEnabled())
        return;
    switch (b) {
    case nbFirst:
        s->first();
        break;
    case nbPrior:
        s->prior();
        break;
    case nbNext:
        s->next();
        break;
    case nbLast:
        s->last();
        break;
    case nbInsert:
        s->insert();
        break;
    case nbDelete:
        if (confirmDelete())
            s->remove();
        break;
    case nbEdit:
        s->edit();
        break;
    case nbPost:
        s->post();
        break;
    case nbCancel:
        s->cancel();
        break;
    case nbRefresh:
        s->refresh();
        break;
    }
}

void DBNavigator::showState() {
    DataSource* s = source();
    const bool active = s && s->dataSet().active();
    const DataSet* set = s ? &s->dataSet() : nullptr;
    const bool editing = active && set->editing();
    const bool row = active && set->recNo() >= 0;
    const int position = active ? set->recNo() : -1;
    const int count = active ? set->recordCount() : 0;
    // With 3 rows, position 0 turns off first and prior, and position 2 turns off next and last,
    // since 2 < 2 fails. An open set without a current row leaves insert and, unless it is
    // editing, refresh. Post and cancel need only edit mode, so a new row without a position can
    // still be stored or dropped.
    const bool enabled[ButtonCount] = {
        row && position > 0,
        row && position > 0,
        row && position < count - 1,
        row && position < count - 1,
        active,
        row,
        row && !editing,
        editing,
        editing,
        active && !editing,
    };
    for (int i = 0; i < ButtonCount; ++i)
        Buttons[size_t(i)]->setEnabled(enabled[i]);
}

} // namespace orv
