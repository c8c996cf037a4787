/*
 * Keeps a set of form controls and one record cursor in step. A control attaches itself to a
 * record source when built; the source runs the navigator's commands on the cursor and then has
 * its controls show the result. Typing flows the other way: the first keystroke puts the row into
 * edit mode, and the text stays in the control until a post collects it. A move or insert posts an
 * edited row first and is abandoned if that post is refused.
 */
#include "widgets/boundcontrols.h"

#include "widgets/desktop.h"
#include "widgets/guard.h"

#include <QHBoxLayout>
#include <algorithm>

namespace orv {

// ---- record source ----

RecordSource::RecordSource(RecordCursor& records, QObject* parent)
    : QObject(parent), m_set(records) {}

// Called from the DataControl constructor, when the derived control does not exist yet, so only
// the pointer is kept here; calling showRow or showState would reach a pure virtual.
void RecordSource::attach(DataControl* control) {
    m_controls.push_back(control);
}

void RecordSource::detach(DataControl* control) {
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
}

// A row being edited counts even while the cursor reports a negative position.
bool RecordSource::hasRow() const {
    return m_set.active() && (m_set.recNo() >= 0 || m_set.editing());
}

void RecordSource::showRows() {
    for (DataControl* c : m_controls)
        c->showRow();
}

void RecordSource::showStates() {
    for (DataControl* c : m_controls)
        c->showState();
}

void RecordSource::dataChanged() {
    showRows();
}

// Moving away from a row being edited stores it, as the navigator's post would.
bool RecordSource::leaveRow() {
    return !(m_set.active() && m_set.editing()) || post();
}

void RecordSource::moveWith(void (RecordCursor::*move)()) {
    if (!leaveRow())
        return;
    (m_set.*move)();
    showRows();
}

void RecordSource::first() {
    moveWith(&RecordCursor::first);
}
void RecordSource::prior() {
    moveWith(&RecordCursor::prior);
}
void RecordSource::next() {
    moveWith(&RecordCursor::next);
}
void RecordSource::last() {
    moveWith(&RecordCursor::last);
}

// The callback runs before showRows, so values it puts into the new row appear in the controls and
// do not count as typed.
void RecordSource::insert() {
    if (!leaveRow())
        return;
    m_set.insert();
    try {
        if (onInserted)
            onInserted();
    } catch (...) {
        // A new row that could not be made is dropped: the cursor and the controls are
        // back on the row shown before, and the error goes on.
        m_set.cancel();
        showRows();
        throw;
    }
    showRows();
}

void RecordSource::remove() {
    m_set.remove();
    showRows();
}

void RecordSource::edit() {
    if (m_set.active() && !m_set.editing() && m_set.recNo() >= 0) {
        m_set.edit();
        showStates(); // not the rows: a control typed into keeps its keystroke
    }
}

bool RecordSource::post() {
    if (!m_set.active() || !m_set.editing())
        return true;
    // The typed texts must reach the row before mayStore looks at it. After a refusal the controls
    // keep their modified marks, so the next post writes the same texts again.
    for (DataControl* c : m_controls)
        c->storeRow();
    if (mayStore && !mayStore())
        return false;
    m_set.post();
    showRows();
    return true;
}

void RecordSource::cancel() {
    m_set.cancel();
    showRows();
}

void RecordSource::refresh() {
    if (m_set.editing())
        return;
    // The position is taken before reopening and clamped afterwards, as rows may have gone: from
    // position 7 with 5 rows left, the cursor goes to min(7, 4) = 4. Positions 0 and below are
    // left to wherever reopen puts the cursor.
    const int position = m_set.recNo();
    m_set.reopen();
    if (position > 0 && m_set.recordCount() > 0)
        m_set.moveTo(std::min(position, m_set.recordCount() - 1));
    showRows();
}

// ---- controls ----

DataControl::DataControl(RecordSource* source) : m_source(source) {
    if (source)
        source->attach(this);
}

// The QPointer is null if the source was destroyed first, so controls and source may go in either
// order.
DataControl::~DataControl() {
    if (m_source)
        m_source->detach(this);
}

QString DataControl::rowText(const QString& field) const {
    if (!m_source || !m_source->hasRow() || !m_source->records().hasField(field))
        return QString();
    return m_source->records().fieldText(field);
}

FieldControl::FieldControl(RecordSource* source, const QString& field)
    : DataControl(source), m_field(field) {}

// The mark survives the call to edit, because that refreshes states only; a showRow there would
// put the old value back over the keystroke and clear it.
void FieldControl::typed() {
    m_modified = true;
    if (source())
        source()->edit();
}

void FieldControl::showRow() {
    showText(rowText(m_field));
    m_modified = false;
    showState();
}

// Untouched fields are not written, so a post changes only what the user typed into.
void FieldControl::storeRow() {
    if (m_modified)
        source()->records().setField(m_field, typedText());
}

BoundLineEdit::BoundLineEdit(RecordSource* source, const QString& field, QWidget* parent)
    : QLineEdit(parent), FieldControl(source, field) {
    // textEdited fires for the user's typing but not for setText, so showing a row does not start
    // an edit. The first showRow has to wait for this constructor, since the base constructors
    // cannot reach the overrides.
    connect(this, &QLineEdit::textEdited, this, [this] { guarded([this] { typed(); }); });
    showRow();
}

void BoundLineEdit::setFieldReadOnly(bool readOnly) {
    m_fieldReadOnly = readOnly;
    showState();
}

void BoundLineEdit::showState() {
    setReadOnly(m_fieldReadOnly || !source() || !source()->hasRow());
}

void BoundLineEdit::storeRow() {
    if (m_fieldReadOnly)
        return;
    FieldControl::storeRow();
    // The data set reads the text as a number, and refuses it with its own message.
    RecordCursor& set = source()->records();
    // The text is already in the row from the step above; it is read back as a whole number and
    // written again in that form. Blank text skips this and stays as typed.
    if (modified() && m_integer && !text().trimmed().isEmpty())
        set.setField(field(), set.fieldInt(field()));
}

BoundTextEdit::BoundTextEdit(RecordSource* source, const QString& field, QWidget* parent)
    : QPlainTextEdit(parent), FieldControl(source, field) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // lines wrap at the edge
    // Unlike textEdited, textChanged also fires for setPlainText, so m_showing separates a row
    // being shown from typing; without it, moving to a row would put it into edit mode.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            guarded([this] { typed(); });
    });
    showRow();
}

void BoundTextEdit::showText(const QString& text) {
    m_showing = true;
    setPlainText(text);
    m_showing = false;
}

void BoundTextEdit::showState() {
    setReadOnly(!source() || !source()->hasRow());
}

// ---- navigator ----

QString deleteRecordQuestion() {
    return QStringLiteral("Удалить запись?");
}

namespace {
// One row per button, in the navigator's order.
struct NavigatorButton {
    const char16_t* glyph;
    const char16_t* hint;
    void (*command)(RecordSource&);
    bool asksFirst = false;
};
// Indexed by RecordNavigator::Command, so the rows must stay in the order of that enum.
const NavigatorButton navigatorButtons[RecordNavigator::CommandCount] = {
    {u"|◀", u"Первая запись", [](RecordSource& s) { s.first(); }},
    {u"◀", u"Предыдущая запись", [](RecordSource& s) { s.prior(); }},
    {u"▶", u"Следующая запись", [](RecordSource& s) { s.next(); }},
    {u"▶|", u"Последняя запись", [](RecordSource& s) { s.last(); }},
    {u"+", u"Вставить запись", [](RecordSource& s) { s.insert(); }},
    {u"−", u"Удалить запись", [](RecordSource& s) { s.remove(); }, true},
    {u"▲", u"Изменить запись", [](RecordSource& s) { s.edit(); }},
    {u"✓", u"Сохранить изменения", [](RecordSource& s) { s.post(); }},
    {u"✗", u"Отменить изменения", [](RecordSource& s) { s.cancel(); }},
    {u"↻", u"Обновить данные", [](RecordSource& s) { s.refresh(); }},
};

bool confirmDelete() {
    return confirmBox(deleteRecordQuestion());
}
} // namespace

RecordNavigator::RecordNavigator(RecordSource* source, QWidget* parent)
    : QWidget(parent), DataControl(source) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < CommandCount; ++i) {
        auto* b = new QPushButton(QString::fromUtf16(navigatorButtons[i].glyph), this);
        b->setToolTip(QString::fromUtf16(navigatorButtons[i].hint));
        b->setAccessibleName(QString::fromUtf16(navigatorButtons[i].hint));
        b->setFocusPolicy(Qt::NoFocus); // the field being edited keeps the keyboard
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QFont f = b->font();
        f.setPixelSize(16);
        b->setFont(f);
        layout->addWidget(b);
        m_buttons[size_t(i)] = b;
        const auto which = Command(i);
        connect(b, &QPushButton::clicked, this, [this, which] { guarded([&] { run(which); }); });
    }
    showState();
}

// The enabled check holds calls made from code to the same limits as a click.
void RecordNavigator::run(Command command) {
    RecordSource* s = source();
    if (!s || !m_buttons[size_t(command)]->isEnabled())
        return;
    const NavigatorButton& row = navigatorButtons[command];
    if (row.asksFirst && !confirmDelete())
        return;
    row.command(*s);
}

void RecordNavigator::showState() {
    RecordSource* s = source();
    const bool active = s && s->records().active();
    const RecordCursor* set = s ? &s->records() : nullptr;
    const bool editing = active && set->editing();
    const bool row = active && set->recNo() >= 0;
    const int position = active ? set->recNo() : -1;
    const int count = active ? set->recordCount() : 0;
    // In the order of Command as well. On the last of 3 rows while browsing, position 2 is not
    // below count - 1 = 2, so Next and Last are off, as are Post and Cancel, and the other six are
    // on. With no current row and no edit, only Insert and Refresh remain.
    const bool enabled[CommandCount] = {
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
    for (int i = 0; i < CommandCount; ++i)
        m_buttons[size_t(i)]->setEnabled(enabled[i]);
}

} // namespace orv
