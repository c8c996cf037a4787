#pragma once
// "Редактор терминов": shows the index terms of the current object one at a time and adds,
// deletes or changes one when the user confirms it. A term is unique over the profile.

#include "store/dataset.h"
#include "widgets/dialogbase.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <array>

namespace orv {

class TermEditorDialog : public DialogBase {
public:
    explicit TermEditorDialog(QWidget* parent = nullptr);
    QPlainTextEdit* EditingTermMemo = nullptr;
    QPushButton* Button1 = nullptr; // "|<" first term
    QPushButton* Button2 = nullptr; // "<" previous
    QPushButton* Button3 = nullptr; // ">" next
    QPushButton* Button4 = nullptr; // ">|" last
    QPushButton* Button5 = nullptr; // "+" add
    QPushButton* Button6 = nullptr; // "-" delete
    QPushButton* Button7 = nullptr; // "^" change
    QPushButton* Button8 = nullptr; // "v" confirm
    QPushButton* Button9 = nullptr; // "x" cancel
    DataSet ADOQuery1;              // the current object's terms, while shown

    // The pending operation, kept for the whole run (also over a close while editing).
    enum : quint8 { NoEdit = 0, AddMode = 1, DeleteMode = 2, ChangeMode = 3 };
    quint8 TermEditMode = NoEdit;
    QString OldTerm; // the term shown when "^" was pressed

    void FormShow() override;
    // true: the seven browsing buttons on, "v" and "x" off; false: the reverse.
    void ReEnabledButtons(bool browsing);
    void ButtonPositionClick(QPushButton* sender);
    void ButtonEditClick(QPushButton* sender);
    void ButtonOkCancelClick(QPushButton* sender);

private:
    std::array<QPushButton*, 7> browsingGroup() const;
    void ShowCurrentTerm();
    void limitTermLength(); // no more is typed or shown than a term may hold
    // The confirmed add or change: carried out, or refused with the reason told.
    bool ConfirmTerm();
};

extern TermEditorDialog* termEditorDialog;

} // namespace orv
