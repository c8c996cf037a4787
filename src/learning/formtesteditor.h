#pragma once
// "Редактор теста": the questions of the current object one at a time, each with its two
// wordings on two pages, and the record navigator to move, add, delete and edit them.

#include "learning/dbcontrols.h"
#include "platform/dialogbase.h"
#include "store/dataset.h"

#include <QLabel>
#include <QTabWidget>

namespace orv {

class TFormTestEditor : public TDialogBase {
public:
    explicit TFormTestEditor(QWidget* parent = nullptr);
    DataSet ADOQuery1; // the questions of the current object
    DataSource* DataSource1 = nullptr;

    QLabel* Label2 = nullptr;  // "Номер вопроса:"
    DBEdit* DBEdit2 = nullptr; // the question's number, shown only
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr; // the first wording
    QWidget* TabSheet2 = nullptr; // the second wording
    // DBMemo1 .. DBMemo10: the question and its four answers of the first wording, then
    // those of the second.
    std::array<DBMemo*, 10> DBMemos{};
    DBEdit* DBEdit3 = nullptr; // right answer of the first wording
    DBEdit* DBEdit1 = nullptr; // right answer of the second wording
    DBNavigator* DBNavigator1 = nullptr;

    void FormShow() override;
    void ADOQuery1AfterInsert();
    // Before a row is stored: a right-answer number outside 1 to 4 is refused, a wording
    // without a question text is stored with a warning (the test does not ask it).
    bool ADOQuery1BeforePost();
    // Closing keeps what was typed: the row is stored as leaving it would; a refused
    // store keeps the dialog open with the row in edit mode.
    void reject() override;

private:
    QWidget* makePage(int wording, const QString& title, DBEdit*& rightAnswer);
};

extern TFormTestEditor* FormTestEditor;

} // namespace orv
