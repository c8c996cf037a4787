/*
 * Runs the test dialog on stored questions and checks the order of asking, the page it writes, its
 * captions and colours, the score and the row left in Results. The dialog walks a list of question
 * numbers with a position and a wording, 0 or 1; a right answer opens the way onward, a wrong one
 * appends the question's number twice. Since answers are shuffled, the fixture reads this state to
 * find the button to press. The clock is frozen, because it seeds the shuffling and dates the
 * results. The last tests enter through the navigator, where moving to a neighbour can bring up
 * the test first.
 */
#include "learning/testrun.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "settings/settingsdialog.h"
#include "shell/navigation.h"
#include "shell/navigatorwindow.h"
#include "shell/view.h"
#include "store/database.h"
#include "store/layout.h"
#include "store/names.h"
#include "store/results.h"
#include "tests/support/profilecontent.h"
#include "tests/support/shellfixture.h"
#include "widgets/desktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QToolTip>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace orv;
using namespace orv::test;

namespace {

// The clock the dialog seeds its generator from, fixed while a test runs.
struct FixedClock {
    // The hook is global, so at most one such object should live at a time; a later assignment to
    // the hook, as one test makes, simply replaces the time.
    explicit FixedClock(qint64 msecs) {
        desktopHooks().now = [msecs] { return QDateTime::fromMSecsSinceEpoch(msecs); };
    }
    // Empties the hook, so the frozen time does not reach the tests that follow.
    ~FixedClock() { desktopHooks().now = {}; }
};

// The texts of a question tell which question, wording and answer a page shows.
QString questionText(qint64 n, int wording) {
    // Wordings count from 0 in the code and from 1 in the text: question 7 with wording 0 reads
    // "Вопрос 7, формулировка 1".
    return QStringLiteral("Вопрос %1, формулировка %2").arg(n).arg(wording + 1);
}
// The answer counts from 1, like the stored right-answer number. Answer 3 of question 7 in wording
// 1 reads "Ответ 3 на вопрос 7/2".
QString answerText(qint64 n, int wording, int answer) {
    return QStringLiteral("Ответ %1 на вопрос %2/%3").arg(answer).arg(n).arg(wording + 1);
}

// Variants and not integers, so that a test can also store letters, an empty text or NULL as the
// right-answer number.
struct Right {
    QVariant first, second; // the right-answer numbers as stored
};

class Testing : public ::testing::Test {
protected:
    // Writes a complete question, with texts that name their own place, and remembers its right
    // answers in rights for rightPosition. A question written in another way cannot be answered by
    // the helpers.
    void addQuestion(const QString& id, qint64 n, Right right = {1, 1}) {
        auto db = Database::open(f.profile().database());
        Statement st(
            *db, QStringLiteral("INSERT INTO Questions (ObjectID, NumberOfTheQuestion, "
                                "Question_F, Answer1_F, Answer2_F, Answer3_F, Answer4_F, "
                                "NumberOfTheCorrectAnswer_F, Question_S, Answer1_S, Answer2_S, "
                                "Answer3_S, Answer4_S, NumberOfTheCorrectAnswer_S) VALUES "
                                "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)"));
        st.bind(1, id);
        st.bind(2, n);
        for (int w = 0; w < 2; ++w) {
            // Each wording takes six parameters in a row: for wording 0 the question is 3, the
            // answers 4 to 7 and the right number 8; for wording 1 they are 9, 10 to 13 and 14.
            st.bind(3 + 6 * w, questionText(n, w));
            for (int a = 1; a <= 4; ++a)
                st.bind(3 + 6 * w + a, answerText(n, w, a));
            st.bind(8 + 6 * w, w == 0 ? right.first : right.second);
        }
        st.step();
        // Keyed by the number alone, so the same number added for a second object replaces the
        // entry of the first.
        rights[n] = right;
    }
    // Only loads the object. The test dialog reads the questions when it is shown, so rows may
    // still be added or changed between this call and start.
    void openAt(const QString& id) {
        f.open();
        ASSERT_TRUE(f.shell().LoadTree(id));
    }
    // As the shell starts a test.
    void start() {
        testRunDialog->m_titleLabel->setText(QStringLiteral("Корень"));
        testRunDialog->show();
    }
    // Needs a run that has at least one question: with an empty order the index would be out of
    // range.
    std::pair<qint64, int> presented() const {
        return {testRunDialog->m_questionOrder[size_t(testRunDialog->m_questionPosition)],
                testRunDialog->m_wording};
    }
    // The button behind which the right answer of the presented wording stands, or -1.
    int rightPosition() const {
        // Compares as text after trimming, so a stored " 3 " finds the button of answer 3, while
        // 0, 5, "abc" and NULL match none. rights.at throws for a question number that addQuestion
        // never saw.
        const auto [n, wording] = presented();
        const QVariant& r = wording == 0 ? rights.at(n).first : rights.at(n).second;
        for (int k = 0; k < 4; ++k)
            if (QString::number(testRunDialog->m_answerOrder[size_t(k)]) == r.toString().trimmed())
                return k;
        return -1;
    }
    void clickWrong() {
        // Button 0 is wrong unless the right answer stands there, and then button 1 is.
        const int right = rightPosition();
        testRunDialog->answerButton(right == 0 ? 1 : 0)->click();
    }
    void clickRight() {
        const int right = rightPosition();
        // Keeps -1 from being used as a button number. The assertion leaves only this helper, and
        // the calling test continues.
        ASSERT_GE(right, 0) << "no button holds the right answer";
        testRunDialog->answerButton(right)->click();
    }
    QString nextCaption() const { return testRunDialog->m_nextButton->text(); }
    // The caption's colour, as an enabled button shows it.
    QColor nextColour() const {
        // The Active group is named because the button is often disabled when this is asked, and
        // its disabled colour is a different, faded one.
        return testRunDialog->m_nextButton->palette().color(QPalette::Active, QPalette::ButtonText);
    }
    bool answersEnabled() const {
        // The dialog is expected to switch the four buttons together. A difference is reported as
        // a failure here, so callers may rely on the first button's state.
        for (int k = 0; k < 4; ++k)
            if (testRunDialog->answerButton(k)->isEnabled() !=
                testRunDialog->answerButton(0)->isEnabled())
                ADD_FAILURE() << "the answer buttons differ";
        return testRunDialog->answerButton(0)->isEnabled();
    }
    QString page() const {
        // Returns the raw markup of the file on disk, or an empty text if it cannot be opened.
        // What the user reads is taken from m_page instead.
        QFile file(testRunDialog->pageFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The rows of Results: ObjectID|TestTime|Score|NumberOfQuestions|WrongClicks.
    QStringList results() const { return contentOf(profileFolder()).results; }

    // Declared before the shell fixture, so the time is already frozen when the fixture and its
    // dialogs are built, and stays so until they are gone. Otherwise the seed of the order would
    // differ from run to run.
    FixedClock clock{1700000000000};
    ShellFixture f;
    std::map<qint64, Right> rights;
};

// With nothing to ask the run counts as finished from the start, and closing it keeps that state.
// Otherwise an object without questions could not be left while tests are asked on moving.
TEST_F(Testing, ObjectWithoutQuestionsShowsTheEmptyPageAndLetsTheUserGoOn) {
    addQuestion(QStringLiteral("11"), 1); // another object's question does not count
    f.profile().addChild(QStringLiteral("1"), 1, QStringLiteral("Физика"));
    openAt(QStringLiteral("1"));
    start();

    EXPECT_TRUE(testRunDialog->m_finished);
    EXPECT_EQ(testRunDialog->m_page->source(),
              QUrl::fromLocalFile(dataFile(QStringLiteral("g.htm"))));
    EXPECT_FALSE(answersEnabled());
    EXPECT_TRUE(testRunDialog->m_nextButton->isEnabled());
    EXPECT_EQ(nextCaption(), QStringLiteral("Далее"));
    EXPECT_EQ(nextColour(), QColor(Qt::black));

    testRunDialog->m_nextButton->click();
    EXPECT_FALSE(testRunDialog->isVisible());
    EXPECT_TRUE(testRunDialog->m_finished);
    EXPECT_FALSE(testRunDialog->m_questions.active());
    EXPECT_TRUE(testRunDialog->m_questions.connection().isEmpty()) << "no profile file stays held";
    EXPECT_EQ(f.ui.errors, QStringList());
}

// How many wrong clicks come before the right one, by presentation (0 = the first).
struct RunCase {
    const char* what;
    int questions;
    std::map<int, int> wrongBefore;
    // Follows from the other fields: two wordings for each entry, and two more entries for each
    // wrong click. One question with one wrong click gives 2 * (1 + 2) = 6.
    int presentations;
    // The share of right clicks in all clicks. Every presentation ends with one right click, so
    // six presentations and one wrong click give 6 / 7 = 85.71%.
    const char* score;
};

// In the fourth case the first wrong click makes three entries, so presentation 4 is the first
// wording of the third entry, one that was put back. The wrong click there adds two more: five
// entries, ten presentations, 10 / 12 = 83.33%.
const RunCase runCases[] = {
    {"one question right at once in both wordings", 1, {}, 2, "Оценка 100.00%"},
    {"first wording wrong once: the question comes twice more", 1, {{0, 1}}, 6, "Оценка 85.71%"},
    {"three wrong clicks on one presentation add six entries", 2, {{0, 3}}, 16, "Оценка 84.21%"},
    {"a wrong click on an entry that came back adds it again",
     1,
     {{0, 1}, {4, 1}},
     10,
     "Оценка 83.33%"},
    {"three questions right at once", 3, {}, 6, "Оценка 100.00%"},
};

TEST_F(Testing, EveryEntryIsAskedInBothWordingsAndEveryWrongClickPutsItBackTwice) {
    for (qint64 n : {1, 2, 4}) // numbers need not be consecutive
        addQuestion(QStringLiteral("1"), n);
    // Its two wordings have different right answers, 2 and 3, so a dialog that judged the second
    // wording by the number of the first would be caught.
    addQuestion(QStringLiteral("1"), 5, {2, 3});
    openAt(QStringLiteral("1"));
    for (const RunCase& c : runCases) {
        SCOPED_TRACE(c.what);
        // The object's questions for this case: the first `questions` of 5, 1, 2, 4.
        auto db = Database::open(f.profile().database());
        // Gives all four questions back to object "1" before the surplus is moved away, so a case
        // does not depend on how many the case before left. With two questions, 5 and 1 stay and 2
        // and 4 go to "x".
        db->exec(QStringLiteral("UPDATE Questions SET ObjectID = '1'"));
        const qint64 keep[] = {5, 1, 2, 4};
        for (int i = c.questions; i < 4; ++i)
            db->exec(QStringLiteral("UPDATE Questions SET ObjectID = 'x' WHERE "
                                    "NumberOfTheQuestion = %1")
                         .arg(keep[i]));
        start();
        // The shuffled order cannot be known beforehand, so it is read from the dialog at the
        // start, and what the clicks must add to it is worked out from there.
        const std::vector<qint64> initial = testRunDialog->m_questionOrder;
        std::vector<qint64> expectedOrder = initial;
        std::vector<std::pair<qint64, int>> seen;
        int wrong = 0, right = 0;
        // The bound ends the loop if the dialog never finishes. The longest case needs 16
        // presentations.
        while (!testRunDialog->m_finished && seen.size() < 100) {
            seen.push_back(presented());
            EXPECT_TRUE(testRunDialog->m_page->toPlainText().startsWith(
                questionText(seen.back().first, seen.back().second)));
            EXPECT_TRUE(answersEnabled());
            EXPECT_FALSE(testRunDialog->m_nextButton->isEnabled());
            EXPECT_EQ(nextCaption(), QStringLiteral("Выберите ответ..."));
            // The list of seen presentations already holds the current one, so its index is the
            // size less one.
            const auto extra = c.wrongBefore.find(int(seen.size()) - 1);
            for (int k = 0; extra != c.wrongBefore.end() && k < extra->second; ++k) {
                clickWrong();
                ++wrong;
                // Twice for each wrong click, at the end of the list and not next to the current
                // entry.
                expectedOrder.push_back(seen.back().first);
                expectedOrder.push_back(seen.back().first);
                EXPECT_EQ(nextCaption(), QStringLiteral("Неверно"));
                EXPECT_EQ(nextColour(), QColor(Qt::red));
                EXPECT_TRUE(answersEnabled()) << "the user goes on choosing";
                EXPECT_FALSE(testRunDialog->m_nextButton->isEnabled());
            }
            clickRight();
            ++right;
            EXPECT_EQ(nextCaption(), QStringLiteral("Правильно"));
            EXPECT_EQ(nextColour(), QColor(Qt::blue));
            EXPECT_FALSE(answersEnabled());
            testRunDialog->m_nextButton->click();
        }

        // Sorted sets with repeats compare the numbers regardless of their order; a missing or
        // doubled question would still show.
        std::multiset<qint64> numbers(initial.begin(), initial.end());
        std::multiset<qint64> expectedNumbers(keep, keep + c.questions);
        EXPECT_EQ(numbers, expectedNumbers) << "each question once, in some order";
        EXPECT_EQ(testRunDialog->m_questionOrder, expectedOrder);
        // Both wordings of an entry follow each other, 0 and then 1, before the next entry comes.
        // The entries put back are asked in the same way.
        std::vector<std::pair<qint64, int>> expectedSeen;
        for (qint64 n : expectedOrder)
            for (int w : {0, 1})
                expectedSeen.push_back({n, w});
        EXPECT_EQ(seen, expectedSeen);
        EXPECT_EQ(int(seen.size()), c.presentations);
        EXPECT_EQ(testRunDialog->m_rightCount, right);
        EXPECT_EQ(testRunDialog->m_wrongCount, wrong);
        EXPECT_TRUE(testRunDialog->m_finished);
        EXPECT_EQ(nextCaption(), QString::fromUtf8(c.score));
        EXPECT_EQ(nextColour(), QColor(Qt::blue));
        EXPECT_FALSE(answersEnabled());
        EXPECT_TRUE(testRunDialog->isVisible()) << "the score stays until the next click";
        testRunDialog->m_nextButton->click();
        EXPECT_FALSE(testRunDialog->isVisible());
        EXPECT_TRUE(testRunDialog->m_finished);
    }
    EXPECT_EQ(f.ui.errors, QStringList());
}

TEST(TestScore, TwoDecimalsWithAPointWhateverTheLocale) {
    // Copies the default locale of the moment, which is global to the process and must be put back
    // at the end of the test.
    const QLocale saved;
    // German writes a comma as the decimal sign, so a caption formatted through the default locale
    // would read 85,71 and fail.
    QLocale::setDefault(QLocale(QLocale::German));
    // 6 right and 1 wrong give 6 / 7, rounded to 85.71; 1 right and 199 wrong give 0.5, shown as
    // 0.50 with its last zero kept.
    const struct {
        double right, wrong;
        const char* caption;
    } cases[] = {{1, 0, "Оценка 100.00%"},
                 {6, 1, "Оценка 85.71%"},
                 {2, 1, "Оценка 66.67%"},
                 {1, 2, "Оценка 33.33%"},
                 {1, 199, "Оценка 0.50%"}};
    for (const auto& c : cases)
        EXPECT_EQ(scoreCaption(c.right, c.wrong), QString::fromUtf8(c.caption));
    QLocale::setDefault(saved);
}

TEST_F(Testing, PageShowsTheWordingAndTheAnswersInTheirShuffledOrder) {
    addQuestion(QStringLiteral("1"), 7);
    openAt(QStringLiteral("1"));
    start();
    // One question gives two pages, the first wording in step 0 and the second in step 1. The
    // click at the end of each step leads to the next page, and after the last to the score.
    for (int step = 0; step < 2; ++step) {
        const auto [n, wording] = presented();
        ASSERT_EQ(n, 7);
        ASSERT_EQ(wording, step);
        const QString html = page();
        EXPECT_TRUE(html.contains(QStringLiteral("charset=utf-8"))) << html;
        EXPECT_FALSE(html.contains(QLatin1Char('\n'))) << "one line";
        QStringList expected{questionText(7, wording)};
        // The letters follow the position on the page, the texts the stored number. If the order
        // is 3, 1, 4, 2, the line "А) " carries answer 3.
        const QString letters[] = {QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В"),
                                   QStringLiteral("Г")};
        // Collects the answer numbers of the page; the comparison with 1 to 4 shows that none is
        // missing or repeated.
        std::set<int> stored;
        for (int k = 0; k < 4; ++k) {
            const int a = testRunDialog->m_answerOrder[size_t(k)];
            stored.insert(a);
            expected << letters[k] + QStringLiteral(") ") + answerText(7, wording, a);
        }
        EXPECT_EQ(stored, (std::set<int>{1, 2, 3, 4}));
        // Empty lines are dropped, because only the question and the four answers and their
        // sequence count here, not the spacing.
        EXPECT_EQ(testRunDialog->m_page->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                  expected);
        EXPECT_EQ(testRunDialog->m_page->source(), QUrl::fromLocalFile(testRunDialog->pageFile()));
        clickRight();
        testRunDialog->m_nextButton->click();
    }
    // Closes the dialog from the score. The page file must outlive it.
    testRunDialog->m_nextButton->click();
    EXPECT_TRUE(fileExists(joinPath(objectFolder(QStringLiteral("1")), QStringLiteral("f.htm"))))
        << "the page stays in the object's folder";
}

TEST_F(Testing, MarkupInAQuestionIsShownAsTextAndLoadsNothing) {
    const QString question =
        QStringLiteral("Что делает <script>alert(1)</script><b>тег</b> & <img "
                       "src=\"http://example.org/x.png\"><img src=\"../../../Data/Mask.jpg\">?\n"
                       "Вторая строка");
    addQuestion(QStringLiteral("1"), 1);
    auto db = Database::open(f.profile().database());
    // There is no WHERE because the table holds just the one question.
    Statement st(*db, QStringLiteral("UPDATE Questions SET Question_F = ?1, Answer1_F = ?2"));
    st.bind(1, question);
    st.bind(2, QStringLiteral("<a href=\"http://example.org\">ссылка</a>"));
    st.step();
    openAt(QStringLiteral("1"));
    start();

    // Two views are checked: the file must not contain the tags as markup, and the rendered page
    // must show them letter for letter. Dropping the tags would pass the first check and fail the
    // second.
    const QString html = page();
    EXPECT_FALSE(html.contains(QStringLiteral("<script"))) << html;
    EXPECT_FALSE(html.contains(QStringLiteral("<img"))) << html;
    EXPECT_FALSE(html.contains(QStringLiteral("<a "))) << html;
    const QString shown = testRunDialog->m_page->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Что делает <script>alert(1)</script><b>тег</b> & "
                                              "<img src=\"http://example.org/x.png\">")))
        << shown;
    EXPECT_TRUE(shown.contains(QStringLiteral("?\nВторая строка"))) << "line breaks stay";
    EXPECT_TRUE(shown.contains(QStringLiteral("<a href=\"http://example.org\">ссылка</a>")));
}

TEST(TestPage, LoadsOnlyFilesInsideThePagesFolder) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/12");
    QDir().mkpath(folder + QStringLiteral("/Qel_Data_file"));
    // A lambda without a result, as ASSERT_TRUE returns without a value; a failed write ends the
    // lambda but not the test.
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(folder + QStringLiteral("/f.htm"), "<html><body>страница</body></html>");
    write(folder + QStringLiteral("/Qel_Data_file/a.txt"), "inside");
    write(dir.path() + QStringLiteral("/secret.txt"), "outside");
    // The link itself lies inside the page's folder, so comparing the path as written would let it
    // through. Only the place it points to gives it away.
    QFile::link(dir.path() + QStringLiteral("/secret.txt"), folder + QStringLiteral("/link.txt"));

    TestPageBrowser browser;
    browser.showPage(folder + QStringLiteral("/f.htm"));
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("страница")));
    // Relative addresses are taken from the folder of the page shown above, so showPage has to
    // come first.
    const struct {
        const char* url;
        bool loads;
    } cases[] = {
        {"Qel_Data_file/a.txt", true},
        {"../secret.txt", false},
        {"link.txt", false}, // a link that leads out of the folder
        {"http://example.org/x.png", false},
        {"https://example.org/x.png", false},
        {"ftp://example.org/x", false},
        {"file:///etc/passwd", false},
        {"missing.txt", false},
    };
    for (const auto& c : cases) {
        const QVariant v = browser.loadResource(QTextDocument::ImageResource, QUrl(c.url));
        // A refusal may come back as an invalid variant or as empty bytes, and both count as not
        // loaded. That is why the file that may load has some content.
        EXPECT_EQ(v.isValid() && !v.toByteArray().isEmpty(), c.loads) << c.url;
    }
    // The same file by its absolute address: what counts is where the file lies, not how the
    // address is written.
    EXPECT_EQ(
        browser
            .loadResource(QTextDocument::ImageResource,
                          QUrl::fromLocalFile(folder + QStringLiteral("/Qel_Data_file/a.txt")))
            .toByteArray(),
        QByteArray("inside"));
}

TEST_F(Testing, SameClockGivesTheSameRunAndEveryShowANewOne) {
    // Twelve questions have 12! = 479001600 orders, so two different draws giving the same one by
    // chance is next to impossible.
    for (qint64 n = 1; n <= 12; ++n)
        addQuestion(QStringLiteral("1"), n);
    openAt(QStringLiteral("1"));
    // Takes the order of the questions and that of the first page's answers right after showing,
    // then hides the dialog so it can be shown again.
    auto firstRunOf = [&](TestRunDialog& dialog) {
        dialog.show();
        const auto order = std::make_pair(dialog.m_questionOrder, dialog.m_answerOrder);
        dialog.hide();
        return order;
    };
    // A second dialog made at the same moment draws the same numbers.
    TestRunDialog twin;
    const auto first = firstRunOf(*testRunDialog);
    EXPECT_EQ(firstRunOf(twin), first);
    // The clock has not moved, so the new order comes from the generator going on from where it
    // was; seeding it again on each show would repeat the first order.
    EXPECT_NE(firstRunOf(*testRunDialog), first) << "showing again starts a new order";

    // One millisecond later, the smallest step of this clock, must already be enough for another
    // order.
    desktopHooks().now = [] { return QDateTime::fromMSecsSinceEpoch(1700000000001); };
    TestRunDialog later;
    EXPECT_NE(firstRunOf(later), first) << "another moment, another seed";
}

// The order is shuffled by swapping every position with one drawn from the whole list, so
// over all draws of three entries the orders come 4 or 5 times in 27, not one time in six.
TEST(TestOrder, EveryPositionIsSwappedWithOneDrawnFromTheWholeList) {
    // Three positions with three draws each make 3 * 3 * 3 = 27 equally likely paths, and 27
    // cannot be split evenly over six orders. The counts here add up to 27.
    const std::map<std::vector<int>, int> in27 = {{{0, 1, 2}, 4}, {{0, 2, 1}, 5}, {{1, 0, 2}, 5},
                                                  {{1, 2, 0}, 5}, {{2, 0, 1}, 4}, {{2, 1, 0}, 4}};
    const int runs = 27000;
    std::map<std::vector<int>, int> counts;
    TestRandom random;
    // A set seed makes the counts the same on every run, so the tolerance below cannot fail by bad
    // luck.
    random.seed(42);
    for (int r = 0; r < runs; ++r) {
        std::vector<int> order{0, 1, 2};
        swapWithDrawn(order, random);
        ++counts[order];
    }
    ASSERT_EQ(counts.size(), 6u);
    // 4 in 27 means 4000 of the 27000 runs, 5 in 27 means 5000. An even shuffle would give 4500
    // for each order, which lies outside both ranges of 250.
    for (const auto& [order, expected] : in27)
        EXPECT_NEAR(counts[order], expected * runs / 27, 250) << order[0] << order[1] << order[2];
}

// A wording as stored: its question text and its right-answer number (a null QVariant is
// NULL).
struct Wording {
    QVariant question, right;
};
// A wording that can be asked, with 2 as its right answer. The cases pair it with a faulty one to
// see that only the faulty one is skipped.
const Wording Sound{QStringLiteral("Вопрос?"), 2};

// Questions are numbered by their place in the list, starting from 1. A question that must not be
// asked at all has no entry in asked.
struct UnaskableCase {
    const char* what;
    std::vector<std::pair<Wording, Wording>> questions; // numbers 1, 2, ...
    std::map<qint64, std::vector<int>> asked;           // by number: the wordings asked
    std::map<int, int> wrongBefore; // wrong clicks before the right one, by presentation
    const char* score;              // nullptr: nothing to ask, the user goes on
};

const UnaskableCase unaskableCases[] = {
    {"a second wording without question text: only the first is asked",
     {{Sound, {QString(), 2}}},
     {{1, {0}}},
     {},
     "Оценка 100.00%"},
    {"spaces and line breaks are no question: only the second is asked",
     {{{QStringLiteral(" \n\t "), 2}, Sound}},
     {{1, {1}}},
     {},
     "Оценка 100.00%"},
    {"a NULL question is none", {{{QVariant(), 1}, Sound}}, {{1, {1}}}, {}, "Оценка 100.00%"},
    {"right answers 0, 5, -1, letters, empty and NULL name no answer",
     {{Sound, {QStringLiteral("Вопрос?"), 0}},
      {Sound, {QStringLiteral("Вопрос?"), 5}},
      {Sound, {QStringLiteral("Вопрос?"), -1}},
      {Sound, {QStringLiteral("Вопрос?"), QStringLiteral("abc")}},
      {Sound, {QStringLiteral("Вопрос?"), QString()}},
      {Sound, {QStringLiteral("Вопрос?"), QVariant()}}},
     {{1, {0}}, {2, {0}}, {3, {0}}, {4, {0}}, {5, {0}}, {6, {0}}},
     {},
     "Оценка 100.00%"},
    {"a right answer stored as text with spaces still counts",
     {{{QStringLiteral("Вопрос?"), QStringLiteral(" 3 ")}, Sound}},
     {{1, {0, 1}}},
     {},
     "Оценка 100.00%"},
    {"a question with no wording to ask is left out",
     {{Sound, Sound}, {{QString(), 1}, {QStringLiteral("Вопрос?"), 7}}},
     {{1, {0, 1}}},
     {},
     "Оценка 100.00%"},
    {"a wrong click brings back a question of one wording twice",
     {{{QString(), 1}, Sound}},
     {{1, {1}}},
     {{0, 1}},
     "Оценка 75.00%"},
    {"nothing to ask: the test lets the user go on",
     {{{QString(), 1}, {QStringLiteral("?"), 9}}},
     {},
     {},
     nullptr},
};

// A stored wording that cannot be answered right, or that asks nothing, is not asked; so
// every test can be finished without "X".
TEST_F(Testing, WordingsThatCannotBeAnsweredAreNotAskedAndTheRunEnds) {
    openAt(QStringLiteral("1"));
    for (const UnaskableCase& c : unaskableCases) {
        SCOPED_TRACE(c.what);
        auto db = Database::open(f.profile().database());
        db->exec(QStringLiteral("DELETE FROM Questions"));
        // The cases use the same question numbers again, so the right answers of the case before
        // must not remain.
        rights.clear();
        for (size_t i = 0; i < c.questions.size(); ++i) {
            const qint64 n = qint64(i) + 1;
            const auto& [first, second] = c.questions[i];
            // Stores the right answers as given, with ordinary texts; the UPDATE after it then
            // puts in the question texts of the case, which may be blank or NULL.
            addQuestion(QStringLiteral("1"), n, {first.right, second.right});
            Statement st(*db, QStringLiteral("UPDATE Questions SET Question_F = ?1, Question_S = "
                                             "?2 WHERE NumberOfTheQuestion = ?3"));
            st.bind(1, first.question);
            st.bind(2, second.question);
            st.bind(3, n);
            st.step();
        }
        start();
        // With no wording left to ask, the dialog must behave as for an object without questions:
        // finished at once and closed by the next click.
        if (!c.score) {
            EXPECT_TRUE(testRunDialog->m_finished);
            EXPECT_FALSE(answersEnabled());
            EXPECT_EQ(nextCaption(), QStringLiteral("Далее"));
            testRunDialog->m_nextButton->click();
            EXPECT_FALSE(testRunDialog->isVisible());
            continue;
        }
        std::vector<std::pair<qint64, int>> seen;
        while (!testRunDialog->m_finished && seen.size() < 100) {
            seen.push_back(presented());
            const auto extra = c.wrongBefore.find(int(seen.size()) - 1);
            for (int k = 0; extra != c.wrongBefore.end() && k < extra->second; ++k)
                clickWrong();
            clickRight();
            EXPECT_EQ(nextCaption(), QStringLiteral("Правильно"));
            testRunDialog->m_nextButton->click();
        }
        std::vector<std::pair<qint64, int>> expected;
        // Built from the dialog's final list, which includes the entries put back. For a question
        // that should have been left out, asked.at throws and the test fails.
        for (qint64 n : testRunDialog->m_questionOrder)
            for (int w : c.asked.at(n))
                expected.push_back({n, w});
        EXPECT_EQ(seen, expected);
        std::multiset<qint64> numbers(testRunDialog->m_questionOrder.begin(),
                                      testRunDialog->m_questionOrder.end());
        // Each question to be asked counts once, and a wrong click adds two. One question of one
        // wording with one wrong click makes three entries, so 3 right of 4 clicks gives the
        // 75.00%.
        std::multiset<qint64> expectedNumbers;
        for (const auto& [n, wordings] : c.asked)
            expectedNumbers.insert(n);
        for (const auto& [presentation, wrong] : c.wrongBefore)
            for (int k = 0; k < 2 * wrong; ++k)
                expectedNumbers.insert(seen.at(size_t(presentation)).first);
        EXPECT_EQ(numbers, expectedNumbers);
        EXPECT_TRUE(testRunDialog->m_finished);
        EXPECT_EQ(nextCaption(), QString::fromUtf8(c.score));
        testRunDialog->m_nextButton->click();
        EXPECT_FALSE(testRunDialog->isVisible());
    }
    EXPECT_EQ(f.ui.errors, QStringList());
}

TEST_F(Testing, StopLeavesTheTestUnfinishedFromEveryState) {
    addQuestion(QStringLiteral("1"), 1);
    openAt(QStringLiteral("1"));
    // Each function brings a freshly started run into one of the states in which the stop button
    // can be pressed.
    const std::function<void()> states[] = {
        [] {},                    // asking
        [this] { clickRight(); }, // answered
        [this] { clickWrong(); }, // after a wrong click
        [this] {                  // on the second wording
            clickRight();
            testRunDialog->m_nextButton->click();
        },
    };
    // The same dialog is started again after each stop, so a stop must also leave it ready for a
    // new run.
    for (const auto& reach : states) {
        start();
        reach();
        testRunDialog->m_stopButton->click();
        EXPECT_FALSE(testRunDialog->isVisible());
        EXPECT_FALSE(testRunDialog->m_finished);
        EXPECT_TRUE(testRunDialog->m_questions.connection().isEmpty());
    }
    // Esc, the system's close key, is a stop too.
    start();
    QTest::keyClick(testRunDialog, Qt::Key_Escape);
    EXPECT_FALSE(testRunDialog->isVisible());
    EXPECT_FALSE(testRunDialog->m_finished);
}

TEST_F(Testing, ThePageThatCannotBeWrittenIsReportedAndOnlyXLeaves) {
    addQuestion(QStringLiteral("1"), 1);
    addQuestion(QStringLiteral("1"), 2);
    openAt(QStringLiteral("1"));
    // The path belongs to the loaded object, so it is asked for after openAt.
    const QString blocker = testRunDialog->pageFile();
    // A folder under the page's name makes opening the file for writing fail, whatever rights the
    // user of the machine has.
    ASSERT_TRUE(QDir().mkdir(blocker)); // a folder where the page must go

    start();
    EXPECT_EQ(f.ui.errors.size(), 1);
    EXPECT_FALSE(testRunDialog->m_finished);
    EXPECT_FALSE(answersEnabled());
    EXPECT_FALSE(testRunDialog->m_nextButton->isEnabled());
    testRunDialog->m_stopButton->click();
    EXPECT_FALSE(testRunDialog->isVisible());

    // In the middle of a run the presented question stays until the page can be written.
    ASSERT_TRUE(QDir().rmdir(blocker));
    start();
    clickRight();
    const auto before = presented();
    // The page of the running test is already on disk, so the file has to go before a folder can
    // take its name.
    ASSERT_TRUE(QFile::remove(blocker));
    ASSERT_TRUE(QDir().mkdir(blocker));
    testRunDialog->m_nextButton->click();
    EXPECT_EQ(f.ui.errors.size(), 2);
    // Neither the position nor the wording may advance when the next page fails. The old question
    // stays answered and Next stays enabled, so the same click can be tried again.
    EXPECT_EQ(presented(), before);
    EXPECT_TRUE(testRunDialog->m_nextButton->isEnabled());
    EXPECT_EQ(nextCaption(), QStringLiteral("Правильно"));

    ASSERT_TRUE(QDir().rmdir(blocker));
    testRunDialog->m_nextButton->click();
    // The repeated click moves from wording 0 to wording 1 of the same question, so the failed
    // attempt has not skipped anything.
    EXPECT_EQ(presented(), std::make_pair(before.first, 1));
    EXPECT_TRUE(testRunDialog->m_page->toPlainText().startsWith(questionText(before.first, 1)));
    EXPECT_TRUE(answersEnabled());
    EXPECT_EQ(f.ui.errors.size(), 2);
}

// The darkest grey of a button's picture: how dark its caption is drawn.
int darkestGrey(QWidget* w) {
    // Draws the widget into a picture. Grey runs from 0 for black to 255 for white, so the search
    // starts at 255 and keeps the lowest value.
    const QImage shot = w->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            darkest = std::min(darkest, qGray(shot.pixel(x, y)));
    return darkest;
}

// After a page that could not be written only "X" leaves; "Далее" is seen to be disabled,
// and a disabled verdict keeps its colour's hue.
TEST_F(Testing, DisabledNextIsDrawnDisabled) {
    addQuestion(QStringLiteral("1"), 1);
    openAt(QStringLiteral("1"));
    ASSERT_TRUE(QDir().mkdir(testRunDialog->pageFile()));
    start();
    ASSERT_FALSE(testRunDialog->m_nextButton->isEnabled());
    ASSERT_EQ(nextCaption(), QStringLiteral("Далее"));
    const int disabled = darkestGrey(testRunDialog->m_nextButton);
    // Enabled for a moment only, to measure the same caption in both states; the comparison then
    // does not hang on the theme's exact grey.
    testRunDialog->m_nextButton->setEnabled(true);
    const int enabled = darkestGrey(testRunDialog->m_nextButton);
    testRunDialog->m_nextButton->setEnabled(false);
    EXPECT_LT(enabled, 40) << "black when it can be pressed";
    EXPECT_GT(disabled, enabled + 60) << "faded while it cannot";
    // With this variable set to a folder the test also saves a picture of the dialog there. No
    // check depends on it.
    const QString png = qEnvironmentVariable("ORV_SHOT_DIR");
    if (!png.isEmpty())
        testRunDialog->grab().save(png + QStringLiteral("/testing-unwritable.png"));
    testRunDialog->m_stopButton->click();

    ASSERT_TRUE(QDir().rmdir(testRunDialog->pageFile()));
    start();
    clickWrong(); // red "Неверно" while "Далее" cannot be pressed
    const QPalette p = testRunDialog->m_nextButton->palette();
    // Read from the palette's Disabled group, since the button is disabled after a wrong click and
    // this is the colour the user sees.
    const QColor faded = p.color(QPalette::Disabled, QPalette::ButtonText);
    EXPECT_EQ(p.color(QPalette::Active, QPalette::ButtonText), QColor(Qt::red));
    EXPECT_NE(faded, QColor(Qt::red));
    // A plain grey has equal red and green, so the distance shows that the faded colour has kept
    // its hue.
    EXPECT_GT(faded.red(), faded.green() + 60) << "still a red";
}

// The title holds the object's name in at most two lines; a longer name is cut with "…"
// and shown whole as the tooltip, as typed.
TEST_F(Testing, LongObjectNamesAreElidedInTheTitleAndWholeInTheTooltip) {
    QStringList words;
    // Stops 20 short of the limit. A last word of 15 letters and its number, with the space before
    // it, then still fits, so the name is cut for its width and not for its length.
    for (int i = 0; words.join(u' ').size() < ObjectNameLimit - 20; ++i)
        words << QStringLiteral("Электродинамика%1").arg(i);
    const QString longName = words.join(u' ');
    const QString unbroken(200, u'Ш');
    const struct {
        const char* what;
        QString name;
        bool elided;
    } cases[] = {
        {"a short name stays as it is", QStringLiteral("Механика"), false},
        {"a name of two lines is not cut", words.mid(0, 4).join(u' '), false},
        {"a long name is cut in the second line", longName, true},
        {"one unbroken word is cut too", unbroken, true},
        {"markup is text", QStringLiteral("<b>x</b> <img src=/dev/zero>"), false},
    };
    QLabel* title = testRunDialog->m_titleLabel;
    const QFontMetrics fm(title->font());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testRunDialog->setObjectTitle(c.name);
        // The dialog puts the line break into the label's text itself, so the lines can be counted
        // and measured here.
        const QStringList lines = title->text().split(u'\n');
        EXPECT_LE(lines.size(), 2);
        EXPECT_LE(lines.size() * fm.lineSpacing(), title->height());
        for (const QString& line : lines)
            EXPECT_LE(fm.horizontalAdvance(line), title->contentsRect().width()) << line;
        EXPECT_EQ(title->text().endsWith(u'…'), c.elided);
        if (!c.elided) {
            // A break takes the place of a space, so joining the lines with spaces must give the
            // name back unchanged.
            EXPECT_EQ(lines.join(u' '), c.name);
        }
        EXPECT_EQ(title->textFormat(), Qt::PlainText);
        // The tooltip is rich text, so it is read through a document: a name such as "<b>x</b>"
        // must come out with its tags as letters.
        QTextDocument tip;
        tip.setHtml(title->toolTip());
        EXPECT_EQ(tip.toPlainText(), c.name) << "the whole name, as typed";
    }

    // The tooltip is drawn as tooltips are, dark on light, not in the title's white.
    QToolTip::showText(title->mapToGlobal(title->rect().center()), title->toolTip(), title);
    QWidget* tip = nullptr;
    // Qt offers no access to the tooltip's window, so it is found by the name of Qt's internal
    // class among the visible top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            tip = w;
    ASSERT_NE(tip, nullptr);
    EXPECT_LT(darkestGrey(tip), 80) << "the tooltip's text can be read";
    QToolTip::hideText();

    // A name of megabytes from elsewhere is cut before it is laid out.
    QElapsedTimer clock;
    clock.start();
    testRunDialog->setObjectTitle(QString(10'000'000, u'ж'));
    EXPECT_LT(clock.elapsed(), 1000);
    // The bound is twice the limit and not the limit itself, because the tooltip holds markup
    // besides the name.
    EXPECT_LE(title->toolTip().size(), 2 * ObjectNameLimit);
    const QString png = qEnvironmentVariable("ORV_SHOT_DIR");
    if (!png.isEmpty()) {
        testRunDialog->setObjectTitle(longName);
        // A question and a loaded object are needed only for the picture, so that a real page
        // stands under the title.
        addQuestion(QStringLiteral("1"), 1);
        openAt(QStringLiteral("1"));
        testRunDialog->show();
        testRunDialog->grab().save(png + QStringLiteral("/testing-longname.png"));
        testRunDialog->hide();
    }
}

// A question of one unbroken word of half a million letters: the page shows its start,
// cut with "…", at once.
TEST_F(Testing, PageLaysOutNoMoreOfATextThanIsRead) {
    addQuestion(QStringLiteral("1"), 1);
    auto db = Database::open(f.profile().database());
    // The one parameter goes into both the question and its first answer, so each of the two texts
    // has to be cut by itself.
    Statement st(*db, QStringLiteral("UPDATE Questions SET Question_F = ?1, Answer1_F = ?1"));
    st.bind(1, QString(500'000, u'ы'));
    st.step();
    openAt(QStringLiteral("1"));
    QElapsedTimer clock;
    clock.start();
    start();
    EXPECT_LT(clock.elapsed(), 3000);
    const QString shown = testRunDialog->m_page->toPlainText();
    // The "…" counts towards the limit: PageTextLimit - 1 letters and the sign make PageTextLimit
    // characters.
    EXPECT_TRUE(shown.startsWith(QString(PageTextLimit - 1, u'ы') + u'…')) << shown.left(20);
    // Two cut texts make about twice the limit; the third part leaves room for the three short
    // answers.
    EXPECT_LT(shown.size(), 3 * PageTextLimit);
    // The file also holds markup, so it is allowed twice the length of the shown text.
    EXPECT_LT(page().size(), 3 * PageTextLimit * 2);
    EXPECT_TRUE(answersEnabled());
}

TEST_F(Testing, OrderGrowsBeyondSixtyFiveThousandEntries) {
    addQuestion(QStringLiteral("1"), 1);
    openAt(QStringLiteral("1"));
    start();
    // The list ends with 65537 entries. Counted in 16 bits that would wrap to 1, and the run would
    // end after its first entry.
    const int wrongClicks = 32768; // 1 + 2 * 32768 entries: more than 16 bits can count
    const int right = rightPosition();
    // Calls the dialog's answer slot directly instead of clicking. Wrong answers do not reshuffle
    // the page, so the button chosen once stays wrong throughout.
    for (int k = 0; k < wrongClicks; ++k)
        testRunDialog->answer(right == 0 ? 1 : 0);
    EXPECT_EQ(testRunDialog->m_questionOrder.size(), size_t(1 + 2 * wrongClicks));
    clickRight();
    testRunDialog->m_nextButton->click();
    clickRight();
    testRunDialog->m_nextButton->click();
    EXPECT_FALSE(testRunDialog->m_finished) << "the entries put back are still to come";
    // Both wordings of the first entry are answered, so the run stands at the second entry with
    // its first wording.
    EXPECT_EQ(testRunDialog->m_questionPosition, 1);
    EXPECT_EQ(testRunDialog->m_wording, 0);
}

// ---- the results ----

struct ResultCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    int questions;
    std::vector<int> wrongBefore; // wrong clicks before each presentation's right one
    bool stop;                    // X before the end
    // The rows expected in Results, in the form that results() gives: object, time, score, number
    // of questions, wrong clicks.
    QStringList rows;
};
void PrintTo(const ResultCase& c, std::ostream* os) {
    *os << c.name;
}

class RunResult : public Testing, public ::testing::WithParamInterface<ResultCase> {};

// A run to its end stores one row, at the clock's time; a stopped run and an object without
// questions store none.
TEST_P(RunResult, OnlyARunToItsEndIsStored) {
    const ResultCase& c = GetParam();
    for (int n = 1; n <= c.questions; ++n)
        addQuestion(QStringLiteral("1"), n);
    openAt(QStringLiteral("1"));
    start();
    // Stops when the list is used up or the run is finished. Three presentations of the four that
    // two questions need leave the run unfinished, with the fourth on the screen.
    for (size_t i = 0; i < c.wrongBefore.size() && !testRunDialog->m_finished; ++i) {
        for (int k = 0; k < c.wrongBefore[i]; ++k)
            clickWrong();
        clickRight();
        testRunDialog->m_nextButton->click();
    }
    // In the case stopped on the score the row has been stored already, on reaching the score, so
    // X there must neither remove it nor add another.
    if (c.stop)
        testRunDialog->m_stopButton->click();
    else
        testRunDialog->m_nextButton->click(); // closes from the score
    EXPECT_FALSE(testRunDialog->isVisible());
    EXPECT_EQ(results(), c.rows);
    EXPECT_EQ(f.ui.errors, QStringList());
}

// One wrong click gives six right of seven clicks, 85.71. The number of questions stays 1,
// although the list has grown to three entries. The time is the fixture's frozen clock,
// 1700000000000 milliseconds, written in UTC.
INSTANTIATE_TEST_SUITE_P(
    Runs, RunResult,
    ::testing::Values(
        ResultCase{"AllRightAtOnce", 1, {0, 0}, false, {"1|2023-11-14T22:13:20Z|100.0|1|0"}},
        ResultCase{"OneWrongClickAsksTheQuestionAgain",
                   1,
                   {1, 0, 0, 0, 0, 0},
                   false,
                   {"1|2023-11-14T22:13:20Z|85.71|1|1"}},
        ResultCase{"TwoQuestions", 2, {0, 0, 0, 0}, false, {"1|2023-11-14T22:13:20Z|100.0|2|0"}},
        ResultCase{"StoppedMidway", 2, {0, 0, 0}, true, {}},
        ResultCase{"StoppedOnTheScoreIsARunToItsEnd",
                   1,
                   {0, 0},
                   true,
                   {"1|2023-11-14T22:13:20Z|100.0|1|0"}},
        ResultCase{"NoQuestionsIsNoRun", 0, {}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The result that cannot be stored is reported, and the run does not count as passed.
TEST_F(Testing, AResultThatCannotBeStoredLeavesTheRunUnfinished) {
    addQuestion(QStringLiteral("1"), 1);
    openAt(QStringLiteral("1"));
    // Set before the run, so everything goes as usual until the row is to be stored on reaching
    // the score.
    RefusingTrigger refuse(f.profile().database(),
                           QStringLiteral("BEFORE INSERT ON Results BEGIN "
                                          "SELECT RAISE(ABORT, 'refused'); END"));
    start();
    for (int w = 0; w < 2; ++w) {
        clickRight();
        testRunDialog->m_nextButton->click();
    }
    EXPECT_EQ(f.ui.errors.size(), 1);
    // Both wordings were answered right, but without a stored result the run must not count as
    // finished, nor may the score be shown.
    EXPECT_FALSE(testRunDialog->m_finished);
    EXPECT_NE(nextCaption(), QStringLiteral("Оценка 100.00%"));
    EXPECT_EQ(results(), QStringList());
}

// ---- the navigator's side ----

class TestBeforeMove : public Testing {
protected:
    // Gives object "1" the neighbour "11" and one question, then switches the options so that a
    // mouse move in learning mode asks for the test before it moves.
    void SetUp() override {
        f.profile().addChild(QStringLiteral("1"), 1, QStringLiteral("Физика")); // direction 0
        addQuestion(QStringLiteral("1"), 1);
        openAt(QStringLiteral("1"));
        settingsDialog->m_learningModeBox->setChecked(true);
        settingsDialog->m_activateOnMoveBox->setChecked(false);
        settingsDialog->m_testOnMoveBox->setChecked(true);
    }
    void pointAtNeighbour() {
        const QPointF p = neighbourPosition(0);
        // neighbourPosition is in the view's own unscaled units, while the mouse handler expects
        // scaled pixels, so each axis is multiplied by its factor.
        f.shell().onMouseMove(roundHalfEven(p.x() * View.ScaleX),
                              roundHalfEven(p.y() * View.ScaleY));
    }
    // What the user does while the test is shown.
    void answerWith(std::function<void()> user) {
        // Stands in for running the dialog modally: it shows the dialog, plays the user's part and
        // hands back the dialog's result. The hide() covers a user who leaves it open.
        f.ui.onModal = [this, user](QDialog* d) {
            EXPECT_EQ(d, testRunDialog);
            // The navigator must mark itself as not ready while the test is open; the tests check
            // that it is ready again afterwards.
            EXPECT_FALSE(View.ShellReady);
            d->show();
            EXPECT_EQ(testRunDialog->m_titleLabel->text(), QStringLiteral("Корень"));
            user();
            const int result = d->result();
            d->hide();
            return result;
        };
    }
};

TEST_F(TestBeforeMove, AllRightLetsTheMoveGoAndXKeepsTheView) {
    // Leaving by X must not start the move: the timer stays idle and the current object is
    // unchanged. The second half repeats the same mouse move with every answer right.
    answerWith([this] { testRunDialog->m_stopButton->click(); });
    pointAtNeighbour();
    EXPECT_EQ(f.ui.shown.size(), 1u);
    EXPECT_TRUE(View.ShellReady);
    EXPECT_FALSE(f.shell().m_moveTimer->isActive());
    EXPECT_EQ(State.CurrentObjectID, QStringLiteral("1"));

    answerWith([this] {
        for (int w = 0; w < 2; ++w) {
            clickRight();
            testRunDialog->m_nextButton->click();
        }
        EXPECT_EQ(nextCaption(), QStringLiteral("Оценка 100.00%"));
        testRunDialog->m_nextButton->click();
    });
    pointAtNeighbour();
    EXPECT_EQ(f.ui.shown.size(), 2u);
    ASSERT_TRUE(f.shell().m_moveTimer->isActive());
    // The animation steps are called by hand instead of waiting for the timer; after seven of them
    // the move has arrived at "11".
    for (int k = 0; k < 7; ++k)
        f.shell().onAnimationTick();
    EXPECT_EQ(State.CurrentObjectID, QStringLiteral("11"));
    EXPECT_TRUE(fileExists(joinPath(objectFolder(QStringLiteral("1")), QStringLiteral("f.htm"))));
}

struct DueCase {
    const char* name;
    bool onlyWhenDue;
    std::vector<QString> runs; // stored times of perfect runs of the centre
    bool tested;               // the test was shown
};
void PrintTo(const DueCase& c, std::ostream* os) {
    *os << c.name;
}

class TestWhenDue : public TestBeforeMove, public ::testing::WithParamInterface<DueCase> {};

// The clock stands at 2023-11-14 22:13 UTC. With the option on, an object whose review is not
// due yet lets the move go without a test; otherwise the test is asked as before.
TEST_P(TestWhenDue, TheOptionSparesOnlyObjectsNotYetDue) {
    const DueCase& c = GetParam();
    // A perfect run: score 100, one question, no wrong click.
    for (const QString& time : c.runs)
        addResult(f.profile().database(), QStringLiteral("1"), time, 100, 1, 0);
    settingsDialog->m_onlyWhenDueBox->setChecked(c.onlyWhenDue);
    // A test that is shown is always stopped, so the move timer runs exactly when no test was
    // asked.
    answerWith([this] { testRunDialog->m_stopButton->click(); });
    pointAtNeighbour();
    EXPECT_EQ(f.ui.shown.size(), c.tested ? 1u : 0u);
    EXPECT_EQ(f.shell().m_moveTimer->isActive(), !c.tested) << "a stopped test keeps the view";
    EXPECT_TRUE(View.ShellReady);
    EXPECT_EQ(f.ui.errors, QStringList());
}

// A run at 08:00 on the clock's own day is not due again yet, so the option spares it. The run of
// 10 November is due on the 13th, a day before the clock's 14th, so the test is asked. Without any
// run, or with the option off, it is asked as well.
INSTANTIATE_TEST_SUITE_P(
    Options, TestWhenDue,
    ::testing::Values(DueCase{"OffAsksEvenWhenNotDue", false, {"2023-11-14T08:00:00Z"}, true},
                      DueCase{"OnAsksANeverTestedObject", true, {}, true},
                      DueCase{"OnSparesAnObjectNotYetDue", true, {"2023-11-14T08:00:00Z"}, false},
                      DueCase{"OnAsksWhenTheDayHasCome",
                              true,
                              {"2023-11-10T08:00:00Z"}, // step 2: due three days later
                              true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
