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
    QPlainTextEdit* m_termEdit = nullptr;
    QPushButton* m_firstButton = nullptr;   // "|<" first term
    QPushButton* m_priorButton = nullptr;   // "<" previous
    QPushButton* m_nextButton = nullptr;    // ">" next
    QPushButton* m_lastButton = nullptr;    // ">|" last
    QPushButton* m_addButton = nullptr;     // "+" add
    QPushButton* m_deleteButton = nullptr;  // "-" delete
    QPushButton* m_changeButton = nullptr;  // "^" change
    QPushButton* m_confirmButton = nullptr; // "v" confirm
    QPushButton* m_cancelButton = nullptr;  // "x" cancel
    DataSet m_terms;                        // the current object's terms, while shown

    // The pending operation, kept for the whole run (also over a close while editing).
    enum : quint8 { NoEdit = 0, AddMode = 1, DeleteMode = 2, ChangeMode = 3 };
    quint8 m_editMode = NoEdit;
    QString m_oldTerm; // the term shown when "^" was pressed

    void onShown() override;
    // true: the seven browsing buttons on, "v" and "x" off; false: the reverse.
    void setBrowsing(bool browsing);
    void moveThroughTerms(QPushButton* sender);
    void startEdit(QPushButton* sender);
    void finishEdit(QPushButton* sender);

private:
    std::array<QPushButton*, 7> browsingGroup() const;
    void showCurrentTerm();
    void limitTermLength(); // no more is typed or shown than a term may hold
    // The confirmed add or change: carried out, or refused with the reason told.
    bool confirmTerm();
};

extern TermEditorDialog* termEditorDialog;

} // namespace orv
