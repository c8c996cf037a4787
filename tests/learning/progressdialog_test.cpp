// The progress window: the objects with questions, most due first, with their last result
// and review; the filters and the figures at the top; Enter and a double click making the
// chosen object the centre, with the catalogue's messages when that cannot be.

#include "learning/progressdialog.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "store/database.h"
#include "store/layout.h"
#include "tests/support/profilecontent.h"
#include "tests/support/shellfixture.h"
#include "widgets/desktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// 2026-03-10 12:00 UTC.
struct FixedClock {
    // Installs the clock through a process-wide hook. Noon UTC is converted to local time, which
    // in zones from UTC-12 to just short of UTC+12 is still 10 March, so the due dates below come
    // out the same on differently set machines.
    FixedClock() {
        desktopHooks().now = [] {
            return QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC).toLocalTime();
        };
    }
    // The hook outlives the object that set it, so it is emptied here; otherwise later tests in
    // the same process would go on living on 10 March.
    ~FixedClock() { desktopHooks().now = {}; }
};

// Fills a profile, opens the shell on it and hands the tests the progress dialog. The dialog is
// left hidden, because it reads the profile when shown and a test may still want to change things
// first.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProfileBuilder& p = f.profile();
        // An object's id is its parent's id followed by the child number: 1 under the root "1"
        // gives "11", and 2 under "11" gives "112".
        p.addChild(RootObjectID, 1, QStringLiteral("Физика"));
        p.addChild(QStringLiteral("11"), 2, QStringLiteral("Механика"));
        p.addChild(RootObjectID, 2, QStringLiteral("Химия"));
        // The false leaves the object without a folder, so it can be listed but cannot become the
        // centre.
        p.addChild(RootObjectID, 3, QStringLiteral("Без папки"), false);
        p.addChild(RootObjectID, 4, QStringLiteral("Без вопросов"));
        const QString db = p.database();
        for (const char* id : {"1", "11", "112", "12", "13"})
            addQuestion(db, QString::fromLatin1(id), 1, QStringLiteral("Вопрос"));
        // 11: perfect on 03-01 (step 2, due 03-04). 112: perfect on 03-09 (due 03-12).
        // 12: wrong on 03-08 (step 1, due 03-09). 1 and 13: never tested.
        addResult(db, QStringLiteral("11"), QStringLiteral("2026-03-01T10:00:00Z"), 100, 1, 0);
        // A score of 90 still counts as perfect here: the step goes up to 2 and the next review is
        // three days on, 9 + 3 = 12 March.
        addResult(db, QStringLiteral("112"), QStringLiteral("2026-03-09T10:00:00Z"), 90, 1, 0);
        addResult(db, QStringLiteral("12"), QStringLiteral("2026-03-08T10:00:00Z"), 60, 1, 2);
        // Object 14 has a result but no question, so it must stay out of the list and out of the
        // figures. The mean is (100 + 60 + 90) / 3 = 83.33; with this 10 counted it would be 65.
        addResult(db, QStringLiteral("14"), QStringLiteral("2026-03-08T10:00:00Z"), 10, 1, 2);
        f.open();
        d = progressDialog;
    }
    void TearDown() override { d->hide(); }
    // Reads one column from the model, top to bottom, as displayed text. The view is not asked, so
    // cells scrolled out of sight are included.
    QStringList column(int c) const {
        QStringList cells;
        for (int r = 0; r < d->m_rows.rowCount(); ++r)
            cells << d->m_rows.index(r, c).data().toString();
        return cells;
    }
    // Declared before the shell so that it is set up first and destroyed last: the shell and its
    // dialogs run entirely under the fixed date.
    FixedClock clock;
    ShellFixture f;
    ProgressDialog* d = nullptr;
};

TEST_F(ProgressTest, ListsObjectsWithQuestionsMostDueFirstWithTheirFigures) {
    d->show();
    // The two untested objects lead, since they are due at once; the rest follow by review date,
    // 4, 9 and 12 March. Later tests rely on these row numbers.
    EXPECT_EQ(column(ProgressRows::Path),
              QStringList({"Корень", "Корень › Без папки", "Корень › Физика", "Корень › Химия",
                           "Корень › Физика › Механика"}));
    EXPECT_EQ(column(ProgressRows::LastScore),
              QStringList({"—", "—", "100.00%", "60.00%", "90.00%"}));
    EXPECT_EQ(column(ProgressRows::LastDate),
              QStringList({"—", "—", "01.03.2026", "08.03.2026", "09.03.2026"}));
    EXPECT_EQ(column(ProgressRows::Step),
              QStringList({"1 из 6", "1 из 6", "2 из 6", "1 из 6", "2 из 6"}));
    EXPECT_EQ(column(ProgressRows::NextReview),
              QStringList({"сейчас", "сейчас", "04.03.2026", "09.03.2026", "12.03.2026"}));
    // Objects with questions, tested, due today (tested and the day has come), mean of the
    // last scores of the tested ones.
    EXPECT_EQ(d->m_summaryLabel->text(),
              QStringLiteral("С вопросами: 5    Проверено: 3    К повторению сегодня: 2    "
                             "Средняя оценка: 83.33%"));
    // The top row is current as soon as the window opens, so Enter or OK has an object to act on.
    EXPECT_EQ(d->m_objectTable->currentIndex().row(), 0);
}

TEST_F(ProgressTest, FiltersShowTheDueAndTheNeverTested) {
    d->show();
    // On 10 March the reviews of 4 and 9 March are due and that of 12 March is not. The untested
    // objects are left out, although their review column says "сейчас".
    d->m_dueTodayButton->click();
    EXPECT_EQ(column(ProgressRows::Path), QStringList({"Корень › Физика", "Корень › Химия"}));
    d->m_neverTestedButton->click();
    EXPECT_EQ(column(ProgressRows::Path), QStringList({"Корень", "Корень › Без папки"}));
    d->m_allButton->click();
    EXPECT_EQ(d->m_rows.rowCount(), 5);
}

// One way of confirming a choice. The function gets the open dialog with the row already selected
// and only has to confirm it.
struct ChoiceCase {
    const char* name;
    std::function<void(ProgressDialog*)> choose; // on the row of "Механика"
};
// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgressChoice : public ProgressTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ProgressChoice, MakesTheChosenObjectTheCentre) {
    d->show();
    // Row 4 is "Механика" (112), the last in the order of review.
    d->m_objectTable->selectRow(4);
    GetParam().choose(d);
    EXPECT_EQ(f.ui.messages, QStringList());
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(State.CurrentObjectID, QStringLiteral("112"));
    // Both sides are made canonical, so links or different spellings of the same folder do not
    // count as a difference.
    EXPECT_EQ(QDir(currentDir()).canonicalPath(),
              QDir(objectFolder(QStringLiteral("112"))).canonicalPath());
    EXPECT_FALSE(d->m_profileData.active());
    EXPECT_EQ(d->m_rows.rowCount(), 0) << "nothing of the profile is kept while closed";
}

// The last argument turns each case's name into the test's name. GoogleTest allows only letters,
// digits and underscores there, hence names without spaces.
INSTANTIATE_TEST_SUITE_P(
    Ways, ProgressChoice,
    ::testing::Values(ChoiceCase{"Enter",
                                 [](ProgressDialog* d) {
                                     QTest::keyClick(d->m_objectTable, Qt::Key_Return);
                                 }},
                      ChoiceCase{"DoubleClick",
                                 [](ProgressDialog* d) {
                                     // visualRect() answers in viewport coordinates, which is why
                                     // the mouse events go to the viewport and not to the table
                                     // itself.
                                     const QRect cell =
                                         d->m_objectTable->visualRect(d->m_rows.index(4, 0));
                                     // The press of the double click's first click comes first.
                                     QTest::mouseClick(d->m_objectTable->viewport(), Qt::LeftButton,
                                                       {}, cell.center());
                                     QTest::mouseDClick(d->m_objectTable->viewport(),
                                                        Qt::LeftButton, {}, cell.center());
                                 }},
                      ChoiceCase{"Ok", [](ProgressDialog* d) { d->m_okButton->click(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressTest, AnObjectWithoutFolderOrAnEmptyListTellsAndStays) {
    d->show();
    d->m_objectTable->selectRow(1); // "Без папки"
    // Key_Enter is the keypad's key; the case above uses Key_Return, so both are covered.
    QTest::keyClick(d->m_objectTable, Qt::Key_Enter);
    EXPECT_EQ(f.ui.messages, QStringList({"Объект не найден!"}));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(State.CurrentObjectID, RootObjectID);

    f.ui.messages.clear();
    auto db = Database::open(f.profile().database());
    // Without results every object is untested, and the due filter leaves those out, so its list
    // becomes empty while the objects still have questions.
    db->exec(QStringLiteral("DELETE FROM Results"));
    // The rows were read at the first show; closing and opening again makes the dialog read the
    // changed database.
    d->hide();
    d->show();
    d->m_dueTodayButton->click();
    ASSERT_EQ(d->m_rows.rowCount(), 0);
    d->m_okButton->click();
    EXPECT_EQ(f.ui.messages, QStringList({"Ничего не найдено"}));
    EXPECT_TRUE(d->isVisible());
}

TEST_F(ProgressTest, WindowLooksUsable) {
    d->show();
    // Lets pending layout and paint events run before the picture is taken and the geometry is
    // measured.
    QCoreApplication::processEvents();
    const QImage shot = d->grab().toImage();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Прогресс"));
    // Every column and both buttons inside the window, the figures readable.
    const QRect inside = d->rect();
    // geometry() is relative to a widget's parent, so comparing it with the dialog's own rectangle
    // is meaningful for direct children of the dialog.
    for (QWidget* w :
         std::initializer_list<QWidget*>{d->m_summaryLabel, d->m_objectTable, d->m_okButton,
                                         d->m_cancelButton, d->m_neverTestedButton})
        EXPECT_TRUE(inside.contains(w->geometry())) << w->metaObject()->className();
    EXPECT_GE(d->m_summaryLabel->width(), d->m_summaryLabel->sizeHint().width());
    int columns = 0;
    for (int c = 0; c < ProgressRows::ColumnCount; ++c)
        columns += d->m_objectTable->columnWidth(c);
    // If the columns together were wider than the viewport, the table would have to scroll
    // sideways.
    EXPECT_LE(columns, d->m_objectTable->viewport()->width());
    // The picture is saved only when this variable names a folder; an ordinary run writes no file.
    const QString png = qEnvironmentVariable("ORV_SHOT_DIR");
    if (!png.isEmpty())
        shot.save(png + QStringLiteral("/progress.png"));
}

} // namespace
