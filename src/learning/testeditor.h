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
    DataSet m_questions; // the questions of the current object
    DataSetCursor m_questionCursor{m_questions};
    RecordSource* m_questionSource = nullptr;

    QLabel* m_numberLabel = nullptr;       // "Номер вопроса:"
    BoundLineEdit* m_numberEdit = nullptr; // the question's number, shown only
    QTabWidget* m_wordingPages = nullptr;
    QWidget* m_firstWordingPage = nullptr;  // the first wording
    QWidget* m_secondWordingPage = nullptr; // the second wording
    // The question and its four answers of the first wording, then those of the second.
    std::array<BoundTextEdit*, 10> m_wordingTexts{};
    BoundLineEdit* m_firstRightAnswerEdit = nullptr;  // right answer of the first wording
    BoundLineEdit* m_secondRightAnswerEdit = nullptr; // right answer of the second wording
    RecordNavigator* m_navigator = nullptr;

    void onShown() override;
    void startNewQuestion();
    // Before a row is stored: a right-answer number outside 1 to 4 is refused, a wording
    // without a question text is stored with a warning (the test does not ask it).
    bool mayStoreQuestion();
    // Closing keeps what was typed: the row is stored as leaving it would; a refused
    // store keeps the dialog open with the row in edit mode.
    void reject() override;

private:
    QWidget* makePage(int wording, const QString& title, BoundLineEdit*& rightAnswer);
};

extern TestEditorDialog* testEditorDialog;

} // namespace orv
