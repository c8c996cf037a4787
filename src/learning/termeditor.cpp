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
    option.initFrom(button);
    const QStyle* style = button->style();
    const int room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width() -
                     style->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    QFont font = button->font();
    while (font.pixelSize() > 12 && QFontMetrics(font).horizontalAdvance(button->text()) > room)
        font.setPixelSize(font.pixelSize() - 1);
    button->setFont(font);
}

// All buttons of one group share a handler that learns which of them was pressed.
template <class Handler>
void onClick(QPushButton* button, TermEditorDialog* form, Handler handler) {
    QObject::connect(button, &QPushButton::clicked, form,
                     [=] { guarded([&] { (form->*handler)(button); }); });
}

} // namespace

TermEditorDialog::TermEditorDialog(QWidget* parent) : DialogBase(parent) {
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
    connect(EditingTermMemo, &QPlainTextEdit::textChanged, this, [this] { limitTermLength(); });

    const struct {
        const char* caption;
        const char16_t* hint;
        QPushButton** button;
    } buttons[9] = {
        {"|<", u"Первый термин", &Button1},   {"<", u"Предыдущий термин", &Button2},
        {">", u"Следующий термин", &Button3}, {">|", u"Последний термин", &Button4},
        {"+", u"Добавить термин", &Button5},  {"-", u"Удалить термин", &Button6},
        {"^", u"Изменить термин", &Button7},  {"v", u"Подтвердить", &Button8},
        {"x", u"Отменить", &Button9},
    };
    for (int i = 0; i < 9; ++i) {
        QPushButton* b = new QPushButton(QString::fromLatin1(buttons[i].caption), this);
        QFont big = b->font();
        big.setPixelSize(32);
        b->setFont(big);
        b->setGeometry(4 + i * ButtonSide, 209 - 4 - ButtonSide, ButtonSide, ButtonSide);
        b->setAutoDefault(false);
        fitCaption(b);
        b->setToolTip(QString::fromUtf16(buttons[i].hint));
        b->setAccessibleName(b->toolTip());
        *buttons[i].button = b;
    }
    ReEnabledButtons(true);

    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        onClick(b, this, &TermEditorDialog::ButtonPositionClick);
    for (QPushButton* b : {Button5, Button6, Button7})
        onClick(b, this, &TermEditorDialog::ButtonEditClick);
    for (QPushButton* b : {Button8, Button9})
        onClick(b, this, &TermEditorDialog::ButtonOkCancelClick);

    whileShown([this] { ADOQuery1.setConnection(connectionString()); },
               [this] {
                   ADOQuery1.close();
                   ADOQuery1.setConnection(QString());
               });
}

std::array<QPushButton*, 7> TermEditorDialog::browsingGroup() const {
    return {Button1, Button2, Button3, Button4, Button5, Button6, Button7};
}

void TermEditorDialog::ReEnabledButtons(bool browsing) {
    for (QPushButton* b : browsingGroup())
        b->setEnabled(browsing);
    Button8->setEnabled(!browsing);
    Button9->setEnabled(!browsing);
}

// The buttons, the text box's read-only state and the pending operation stay as they
// were: a dialog closed while editing opens again while editing.
void TermEditorDialog::FormShow() {
    ADOQuery1.openQuery(objectTermsQuery(State.CurrentObjectID));
    ShowCurrentTerm();
}

void TermEditorDialog::ShowCurrentTerm() {
    EditingTermMemo->setPlainText(ADOQuery1.recordCount() > 0 ? ADOQuery1.fieldText(col::Term)
                                                              : QString());
}

void TermEditorDialog::limitTermLength() {
    QTextDocument* text = EditingTermMemo->document();
    if (text->characterCount() - 1 <= TermLimit)
        return;
    QTextCursor rest(text);
    rest.setPosition(int(TermLimit));
    rest.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    rest.removeSelectedText();
}

void TermEditorDialog::ButtonPositionClick(QPushButton* sender) {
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

void TermEditorDialog::ButtonEditClick(QPushButton* sender) {
    if (sender == Button5) {
        TermEditMode = AddMode;
        EditingTermMemo->clear();
        EditingTermMemo->setReadOnly(false);
    } else if (sender == Button6) {
        TermEditMode = DeleteMode;
    } else {
        TermEditMode = ChangeMode;
        OldTerm = EditingTermMemo->toPlainText();
        EditingTermMemo->setReadOnly(false);
    }
    EditingTermMemo->setFocus();
    ReEnabledButtons(false);
}

void TermEditorDialog::ButtonOkCancelClick(QPushButton* sender) {
    if (sender == Button9) {
        // The text box keeps what it shows until the next move.
        EditingTermMemo->setReadOnly(true);
        ReEnabledButtons(true);
        return;
    }
    switch (TermEditMode) {
    case AddMode:
    case ChangeMode:
        if (ConfirmTerm()) {
            ReEnabledButtons(true);
            EditingTermMemo->setReadOnly(true);
            ShowCurrentTerm();
        }
        break;
    case DeleteMode:
        DeleteTerm(ADOQuery1);
        ReEnabledButtons(true);
        ShowCurrentTerm();
        break;
    default:
        break;
    }
}

// A refused term stays in the box as typed, still editing, so that the user mends it.
bool TermEditorDialog::ConfirmTerm() {
    const QString typed = EditingTermMemo->toPlainText();
    const TermOutcome outcome = TermEditMode == AddMode
                                    ? AddTerm(ADOQuery1, State.CurrentObjectID, typed)
                                    : ChangeTerm(ADOQuery1, State.CurrentObjectID, OldTerm, typed);
    if (outcome.done())
        return true;
    messageBox(refusalMessage(outcome, State.CurrentObjectID, OldTerm));
    return false;
}

} // namespace orv
