/*
 * Lets the user browse the terms stored for the current object and add, delete or change one in
 * two steps. A first press (startEdit) records the operation in m_editMode and swaps the browsing
 * buttons for confirm and cancel; a second (finishEdit) carries it out on m_terms or drops it. The
 * record on which m_terms stands, moved by the browsing buttons, decides which term is shown and
 * which is deleted, so it should stay put between the two presses. A refused add or change leaves
 * the dialog in edit mode.
 */
#include "learning/termeditor.h"

#include "session/programstate.h"
#include "store/layout.h"
#include "store/names.h"
#include "store/objects.h"
#include "store/terms.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <QTextCursor>
#include <QTextDocument>

namespace orv {

TermEditorDialog* termEditorDialog = nullptr;

namespace {

const QColor Fuchsia(0xff, 0x00, 0xff);
// Nine buttons side by side from x = 4 end at 4 + 9 * 41 = 373, which leaves the same 4 pixels
// free on the right of the 377-pixel window.
constexpr int ButtonSide = 41;

// Why a term was not stored, naming the term that is already there and its object.
QString refusalMessage(const TermOutcome& outcome, const QString& objectId,
                       const QString& oldTerm) {
    switch (outcome.kind) {
    case TermOutcome::Empty:
        return QStringLiteral("Термин пуст: введите его текст.");
    case TermOutcome::Taken:
        if (outcome.takenObjectId == objectId)
            return QStringLiteral("Термин «%1» уже есть у этого объекта.").arg(outcome.takenTerm);
        // An object without a name is shown by its id. Both values go in with one arg call, so a
        // "%2" inside the term itself is not taken for a placeholder.
        return QStringLiteral("Термин «%1» уже есть у объекта «%2».")
            .arg(outcome.takenTerm, outcome.takenObjectName.isEmpty() ? outcome.takenObjectId
                                                                      : outcome.takenObjectName);
    case TermOutcome::OldTermGone:
        if (oldTerm.isEmpty())
            return QStringLiteral("Нечего изменять: сначала выберите термин.");
        return QStringLiteral("Термина «%1» у этого объекта больше нет.").arg(oldTerm);
    case TermOutcome::Stored:
    case TermOutcome::Unchanged:
        break;
    }
    return QString();
}

// A caption wider than its button at the 32-pixel size ("|<", ">|") gets the largest size
// at which it fits inside the button's margins.
void fitCaption(QPushButton* button) {
    QStyleOptionButton option;
    // The option copies the button's size and state, so the geometry must be set before this
    // function is called.
    option.initFrom(button);
    const QStyle* style = button->style();
    const int room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width() -
                     style->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    QFont font = button->font();
    // One pixel at a time down to 12, where the loop stops even if the caption is still too wide.
    // pixelSize() is -1 for a font sized in points, and such a font would be left as it is.
    while (font.pixelSize() > 12 && QFontMetrics(font).horizontalAdvance(button->text()) > room)
        font.setPixelSize(font.pixelSize() - 1);
    button->setFont(font);
}

// All buttons of one group share a handler that learns which of them was pressed.
template <class Handler>
void onClick(QPushButton* button, TermEditorDialog* dialog, Handler handler) {
    // Button, dialog and handler are captured by value because the lambda outlives this call; with
    // the dialog as context, the connection ends when the dialog is destroyed.
    QObject::connect(button, &QPushButton::clicked, dialog,
                     [=] { guarded([&] { (dialog->*handler)(button); }); });
}

} // namespace

TermEditorDialog::TermEditorDialog(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Редактор терминов"));
    setFixedBorder();
    setFixedSize(377, 209);

    m_termEdit = new QPlainTextEdit(this);
    m_termEdit->setGeometry(8, 8, 361, 145);
    m_termEdit->setFont(boldFont(m_termEdit->font(), 19));
    QPalette text = m_termEdit->palette();
    text.setColor(QPalette::Text, Fuchsia);
    m_termEdit->setPalette(text);
    m_termEdit->setReadOnly(true);
    // Fires for setPlainText as well as for typing, so a stored term that is too long is cut on
    // display too.
    connect(m_termEdit, &QPlainTextEdit::textChanged, this, [this] { limitTermLength(); });

    const struct {
        const char* caption;
        const char16_t* hint;
        QPushButton** button;
    } buttons[9] = {
        {"|<", u"Первый термин", &m_firstButton},   {"<", u"Предыдущий термин", &m_priorButton},
        {">", u"Следующий термин", &m_nextButton},  {">|", u"Последний термин", &m_lastButton},
        {"+", u"Добавить термин", &m_addButton},    {"-", u"Удалить термин", &m_deleteButton},
        {"^", u"Изменить термин", &m_changeButton}, {"v", u"Подтвердить", &m_confirmButton},
        {"x", u"Отменить", &m_cancelButton},
    };
    for (int i = 0; i < 9; ++i) {
        QPushButton* b = new QPushButton(QString::fromLatin1(buttons[i].caption), this);
        QFont big = b->font();
        big.setPixelSize(32);
        b->setFont(big);
        b->setGeometry(4 + i * ButtonSide, 209 - 4 - ButtonSide, ButtonSide, ButtonSide);
        // Otherwise Enter could press one of these buttons, as push buttons in a dialog are
        // auto-default.
        b->setAutoDefault(false);
        fitCaption(b);
        b->setToolTip(QString::fromUtf16(buttons[i].hint));
        b->setAccessibleName(b->toolTip());
        *buttons[i].button = b;
    }
    setBrowsing(true);

    for (QPushButton* b : {m_firstButton, m_priorButton, m_nextButton, m_lastButton})
        onClick(b, this, &TermEditorDialog::moveThroughTerms);
    for (QPushButton* b : {m_addButton, m_deleteButton, m_changeButton})
        onClick(b, this, &TermEditorDialog::startEdit);
    for (QPushButton* b : {m_confirmButton, m_cancelButton})
        onClick(b, this, &TermEditorDialog::finishEdit);

    whileShown([this] { m_terms.setConnection(connectionString()); },
               [this] {
                   m_terms.close();
                   m_terms.setConnection(QString());
               });
}

std::array<QPushButton*, 7> TermEditorDialog::browsingGroup() const {
    return {m_firstButton, m_priorButton,  m_nextButton,  m_lastButton,
            m_addButton,   m_deleteButton, m_changeButton};
}

void TermEditorDialog::setBrowsing(bool browsing) {
    for (QPushButton* b : browsingGroup())
        b->setEnabled(browsing);
    m_confirmButton->setEnabled(!browsing);
    m_cancelButton->setEnabled(!browsing);
}

// The buttons, the text box's read-only state and the pending operation stay as they
// were: a dialog closed while editing opens again while editing.
void TermEditorDialog::onShown() {
    m_terms.openQuery(objectTermsQuery(State.CurrentObjectID));
    showCurrentTerm();
}

void TermEditorDialog::showCurrentTerm() {
    m_termEdit->setPlainText(m_terms.recordCount() > 0 ? m_terms.fieldText(col::Term) : QString());
}

void TermEditorDialog::limitTermLength() {
    QTextDocument* text = m_termEdit->document();
    // characterCount() includes the document's closing paragraph separator: an empty box counts 1,
    // hence the - 1.
    if (text->characterCount() - 1 <= TermLimit)
        return;
    QTextCursor rest(text);
    rest.setPosition(int(TermLimit));
    rest.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    // Emits textChanged again and so re-enters this method, which then returns at the length
    // check. What is cut is the tail, even when the extra text was typed in the middle.
    rest.removeSelectedText();
}

void TermEditorDialog::moveThroughTerms(QPushButton* sender) {
    if (sender == m_firstButton)
        m_terms.first();
    else if (sender == m_priorButton)
        m_terms.prior();
    else if (sender == m_nextButton)
        m_terms.next();
    else
        m_terms.last();
    showCurrentTerm();
}

void TermEditorDialog::startEdit(QPushButton* sender) {
    if (sender == m_addButton) {
        m_editMode = AddMode;
        m_termEdit->clear();
        m_termEdit->setReadOnly(false);
    } else if (sender == m_deleteButton) {
        // Nothing is deleted yet, and the box stays read-only; finishEdit deletes once "v" is
        // pressed.
        m_editMode = DeleteMode;
    } else {
        m_editMode = ChangeMode;
        // Taken before the box becomes editable: ChangeTerm needs the old wording to know which
        // term the typed one replaces.
        m_oldTerm = m_termEdit->toPlainText();
        m_termEdit->setReadOnly(false);
    }
    m_termEdit->setFocus();
    setBrowsing(false);
}

void TermEditorDialog::finishEdit(QPushButton* sender) {
    if (sender == m_cancelButton) {
        // The text box keeps what it shows until the next move.
        m_termEdit->setReadOnly(true);
        setBrowsing(true);
        return;
    }
    switch (m_editMode) {
    case AddMode:
    case ChangeMode:
        // On a refusal nothing in this block runs: the box stays editable, "v" and "x" stay
        // enabled, and m_editMode keeps the operation for another try.
        if (confirmTerm()) {
            setBrowsing(true);
            m_termEdit->setReadOnly(true);
            showCurrentTerm();
        }
        break;
    case DeleteMode:
        // Works on the record m_terms stands on, not on the text in the box; the disabled moving
        // buttons keep that record in place until "v" is pressed.
        DeleteTerm(m_terms);
        setBrowsing(true);
        showCurrentTerm();
        break;
    default:
        break;
    }
}

// A refused term stays in the box as typed, still editing, so that the user mends it.
bool TermEditorDialog::confirmTerm() {
    const QString typed = m_termEdit->toPlainText();
    const TermOutcome outcome = m_editMode == AddMode
                                    ? AddTerm(m_terms, State.CurrentObjectID, typed)
                                    : ChangeTerm(m_terms, State.CurrentObjectID, m_oldTerm, typed);
    if (outcome.done())
        return true;
    messageBox(refusalMessage(outcome, State.CurrentObjectID, m_oldTerm));
    return false;
}

} // namespace orv
