/*
 * Shows the terms of the current object one at a time and lets the user add, change or delete
 * them. The buttons form two groups of which one is enabled at a time: browsing and starting an
 * operation, or confirming and dropping it. Starting records the operation in TermEditMode;
 * confirming carries it out on ADOQuery1 through the store's functions and returns to browsing
 * when it succeeded.
 */
#include "learning/formeditorterm.h"

#include "platform/guard.h"
#include "platform/window.h"
#include "store/layout.h"
#include "store/objects.h"
#include "store/state.h"
#include "store/terms.h"

namespace orv {

TFormEditorTerm* FormEditorTerm = nullptr;

namespace {

const QColor Fuchsia(0xff, 0x00, 0xff);
constexpr int ButtonSide = 41;

// All buttons of one group share a handler that learns which of them was pressed.
template <class Handler> void onClick(QPushButton* button, TFormEditorTerm* form, Handler handler) {
    // The lambda outlives this call, so it copies the button and the handler. With the form as
    // context, the connection ends when the form is destroyed.
    QObject::connect(button, &QPushButton::clicked, form,
                     [=] { guarded([&] { (form->*handler)(button); }); });
}

} // namespace

TFormEditorTerm::TFormEditorTerm(QWidget* parent) : TDialogBase(parent) {
    setWindowTitle(QStringLiteral("Редактор терминов"));
    setFixedBorder();
    setFixedSize(377, 209);

    EditingTermMemo = new QPlainTextEdit(this);
    EditingTermMemo->setGeometry(8, 8, 361, 145);
    EditingTermMemo->setFont(boldFont(EditingTermMemo->font(), 19));
    QPalette text = EditingTermMemo->palette();
    text.setColor(QPalette::Text, Fuchsia);
    EditingTermMemo->setPalette(text);
    EditingTermMemo->setReadOnly(true);

    const char* captions[9] = {"|<", "<", ">", ">|", "+", "-", "^", "v", "x"};
    // Addresses of the members, so that the loop can fill each one as it makes the button.
    QPushButton** buttons[9] = {&Button1, &Button2, &Button3, &Button4, &Button5,
                                &Button6, &Button7, &Button8, &Button9};
    for (int i = 0; i < 9; ++i) {
        QPushButton* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        QFont big = b->font();
        big.setPixelSize(32);
        b->setFont(big);
        // Nine buttons of 41 starting at 4 end at 373, which leaves the same margin of 4 in the
        // window's 377. Their top is 209 - 4 - 41 = 164.
        b->setGeometry(4 + i * ButtonSide, 209 - 4 - ButtonSide, ButtonSide, ButtonSide);
        // Push buttons in a dialog are auto-default otherwise, and Enter could press one.
        b->setAutoDefault(false);
        *buttons[i] = b;
    }
    ReEnabledButtons(true);

    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        onClick(b, this, &TFormEditorTerm::ButtonPositionClick);
    for (QPushButton* b : {Button5, Button6, Button7})
        onClick(b, this, &TFormEditorTerm::ButtonEditClick);
    for (QPushButton* b : {Button8, Button9})
        onClick(b, this, &TFormEditorTerm::ButtonOkCancelClick);

    // Bound anew at each showing, so the query follows the profile open at that time. On hiding,
    // the query is closed before its connection is taken away.
    whileShown([this] { ADOQuery1.setConnection(connectionString()); },
               [this] {
                   ADOQuery1.close();
                   ADOQuery1.setConnection(QString());
               });
}

std::array<QPushButton*, 7> TFormEditorTerm::browsingGroup() const {
    return {Button1, Button2, Button3, Button4, Button5, Button6, Button7};
}

// True enables browsing and starting, false enables confirming and dropping; the two groups are
// never enabled together by this method.
void TFormEditorTerm::ReEnabledButtons(bool browsing) {
    for (QPushButton* b : browsingGroup())
        b->setEnabled(browsing);
    Button8->setEnabled(!browsing);
    Button9->setEnabled(!browsing);
}

// The buttons, the text box's read-only state and the pending operation stay as they
// were: a dialog closed while editing opens again while editing.
void TFormEditorTerm::FormShow() {
    ADOQuery1.openQuery(objectTermsQuery(State.CurrentObjectID));
    ShowCurrentTerm();
}

void TFormEditorTerm::ShowCurrentTerm() {
    // An object without terms has no row to read, so the box is emptied.
    EditingTermMemo->setPlainText(ADOQuery1.recordCount() > 0 ? ADOQuery1.fieldText(col::Term)
                                                              : QString());
}

void TFormEditorTerm::ButtonPositionClick(QPushButton* sender) {
    if (sender == Button1)
        ADOQuery1.first();
    else if (sender == Button2)
        ADOQuery1.prior();
    else if (sender == Button3)
        ADOQuery1.next();
    else
        ADOQuery1.last();
    ShowCurrentTerm();
}

void TFormEditorTerm::ButtonEditClick(QPushButton* sender) {
    if (sender == Button5) {
        TermEditMode = AddMode;
        EditingTermMemo->clear();
        EditingTermMemo->setReadOnly(false);
    } else if (sender == Button6) {
        // The text stays visible and read-only, so the user sees which term is about to go.
        TermEditMode = DeleteMode;
    } else {
        TermEditMode = ChangeMode;
        // Kept before the user types: ChangeTerm needs the old text to find the term, and the box
        // will soon hold the new one.
        OldTerm = EditingTermMemo->toPlainText();
        EditingTermMemo->setReadOnly(false);
    }
    EditingTermMemo->setFocus();
    ReEnabledButtons(false);
}

void TFormEditorTerm::ButtonOkCancelClick(QPushButton* sender) {
    if (sender == Button9) {
        // The text box keeps what it shows until the next move.
        EditingTermMemo->setReadOnly(true);
        ReEnabledButtons(true);
        return;
    }
    const QString text = EditingTermMemo->toPlainText();
    switch (TermEditMode) {
    case AddMode:
    case ChangeMode: {
        // Not carried out (empty, taken, unchanged, the old term gone): still editing.
        const bool done = TermEditMode == AddMode
                              ? AddTerm(ADOQuery1, State.CurrentObjectID, text)
                              : ChangeTerm(ADOQuery1, State.CurrentObjectID, OldTerm, text);
        // A refused operation leaves the box writable and the confirming buttons enabled, so the
        // user can try again or drop it.
        if (done) {
            ReEnabledButtons(true);
            EditingTermMemo->setReadOnly(true);
        }
        ShowCurrentTerm();
        break;
    }
    case DeleteMode:
        // Works on the query's current row. The browsing buttons are off while the deletion is
        // pending, so that is still the term shown.
        DeleteTerm(ADOQuery1);
        ReEnabledButtons(true);
        ShowCurrentTerm();
        break;
    default:
        break;
    }
}

} // namespace orv
