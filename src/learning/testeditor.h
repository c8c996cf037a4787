#pragma once
// "Редактор теста": the questions of the current object one at a time, each with its two
// wordings on two pages, and the record navigator to move, add, delete and edit them.

#include "learning/datasetcursor.h"
#include "store/dataset.h"
#include "widgets/boundcontrols.h"
#include "widgets/dialogbase.h"

#include <QLabel>
#include <QTabWidget>

namespace orv {

class TestEditorDialog : public DialogBase {
public:
    explicit TestEditorDialog(QWidget* parent = nullptr);
    DataSet ADOQuery1; // the questions of the current object
    DataSetCursor m_questionCursor{ADOQuery1};
    DataSource* DataSource1 = nullptr;

    QLabel* Label2 = nullptr;         // "Номер вопроса:"
    BoundLineEdit* DBEdit2 = nullptr; // the question's number, shown only
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr; // the first wording
    QWidget* TabSheet2 = nullptr; // the second wording
    // DBMemo1 .. DBMemo10: the question and its four answers of the first wording, then
    // those of the second.
    std::array<BoundTextEdit*, 10> DBMemos{};
    BoundLineEdit* DBEdit3 = nullptr; // right answer of the first wording
    BoundLineEdit* DBEdit1 = nullptr; // right answer of the second wording
    RecordNavigator* DBNavigator1 = nullptr;

    void FormShow() override;
    void ADOQuery1AfterInsert();
    // Before a row is stored: a right-answer number outside 1 to 4 is refused, a wording
    // without a question text is stored with a warning (the test does not ask it).
    bool ADOQuery1BeforePost();
    // Closing keeps what was typed: the row is stored as leaving it would; a refused
    // store keeps the dialog open with the row in edit mode.
    void reject() override;

private:
    QWidget* makePage(int wording, const QString& title, BoundLineEdit*& rightAnswer);
};

extern TestEditorDialog* testEditorDialog;

} // namespace orv
