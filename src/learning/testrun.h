#pragma once
// The test of an object, run before the user may leave it in learning mode: its questions
// in random order, each in both wordings with the answers shuffled; a question answered
// wrongly comes back twice at the end; the score closes the run.

#include "store/dataset.h"

#include "widgets/dialogbase.h"
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <array>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace orv {

// The question page. It loads nothing but files in the folder of the page it shows: no
// address of the network, no file elsewhere, and no link is followed.
class TestPageBrowser : public QTextBrowser {
public:
    explicit TestPageBrowser(QWidget* parent = nullptr);
    void showPage(const QString& file);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QString m_folder; // canonical folder of the page shown
};

// The generator of the test dialog: random(n) draws 0 .. n - 1 with equal chances.
class TestRandom {
public:
    void seed(quint64 seed) { m_engine.seed(seed); }
    quint64 random(quint64 n);

private:
    std::mt19937_64 m_engine;
};

// For every position in turn, a swap with a position drawn from the whole list.
template <class T> void swapWithDrawn(T& entries, TestRandom& random) {
    const quint64 n = quint64(entries.size());
    for (quint64 i = 0; i < n; ++i)
        std::swap(entries[i], entries[random.random(n)]);
}

// The page of one question: the texts are shown as they were typed, never as markup.
QString questionPage(const QString& question, const std::array<QString, 4>& answers);
// The per cent of the clicks that were right.
double testScore(double rightCount, double wrongCount);
// "Оценка 66.67%" for two right clicks and one wrong.
QString scoreCaption(double rightCount, double wrongCount);

class TestRunDialog : public DialogBase {
public:
    explicit TestRunDialog(QWidget* parent = nullptr);
    QLabel* m_background = nullptr; // the picture behind the page
    QLabel* m_titleLabel = nullptr; // title: the name of the object under test
    TestPageBrowser* m_page = nullptr;
    QPushButton* m_stopButton = nullptr;           // "X": ends the test unfinished
    std::array<QPushButton*, 4> m_answerButtons{}; // "А" .. "Г": answer positions 0 .. 3
    QPushButton* m_nextButton = nullptr;
    DataSet m_questions; // the questions of the object

    // The run. The order grows by two entries on every wrong click. A wording without a
    // question text, or whose right answer is none of the four, is not asked: it could not
    // be answered right, and the run would never end.
    std::vector<qint64> m_questionOrder;          // question numbers in asking order
    std::map<qint64, int> m_askedWordings;        // by number: bit 0 the first, bit 1 the second
    qsizetype m_questionPosition = 0;             // the entry being asked
    int m_wording = 0;                            // 0 the first wording, 1 the second
    std::array<int, 4> m_answerOrder{1, 2, 3, 4}; // stored answer behind each button
    double m_rightCount = 0;
    double m_wrongCount = 0;
    bool m_finished = false; // the last test shown was completed
    TestRandom m_random;     // seeded once, when the dialog is made

    // The title: the name of the object under test, elided to two lines, whole as the
    // tooltip.
    void setObjectTitle(const QString& name);

    // The hover's test of the centre before the user leaves it. With onlyWhenDue an object
    // whose review is not due yet lets the move go without one.
    void testBeforeLeaving(bool onlyWhenDue);

    void onShown() override;
    void awaitAnswer(); // the answer buttons on, the next button off
    void awaitNext();   // the answer buttons off, the next button on
    // Shuffles the answers and presents the entry at position in the wording; it becomes
    // the current question once its page is written.
    void presentQuestion(qsizetype position, int wording);
    void askAgainTwice();
    void answer(int position); // the answer button at the position was clicked
    void showNext();

    QPushButton* answerButton(int position) const;
    QString pageFile() const; // "f.htm" in the folder of the object under test

private:
    void setNextCaption(const QString& caption, const QColor& colour);
    int askableWordingsOfRow() const;
    int firstWording(qsizetype position) const;
    // The entry and wording asked after the current one; none after the last.
    std::optional<std::pair<qsizetype, int>> nextPresentation() const;
    // The run's row of Results: stored before the run counts as finished, so a run whose
    // result could not be stored is not passed.
    void storeResult();
};

extern TestRunDialog* testRunDialog;

} // namespace orv
