/*
 * Drives the question editor through its navigator buttons and through key events, then compares
 * what the dialog shows with what a SELECT finds in the Questions table. A test puts rows in with
 * addQuestion, loads an object and shows the editor with openAt, acts with click and typeInto, and
 * reads the outcome with stored, pressable and the dialog's own fields. Rows that the first
 * showing must contain go in before openAt, because the editor reads them when it is shown.
 * Errors, messages and confirmation questions end up in the fixture's ui object, where the tests
 * count and compare them.
 */
#include "learning/testeditor.h"
#include "learning/testrun.h"
#include "session/programstate.h"
#include "shell/navigatorwindow.h"
#include "store/database.h"
#include "store/layout.h"
#include "tests/support/shellfixture.h"
#include "widgets/boundcontrols.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

using Nav = RecordNavigator;

// A stored question: number, question and first answer of each wording, both right-answer
// numbers with their storage type.
struct Row {
    // The right-answer numbers are kept as text, so that a number, a word and an empty value
    // compare alike. rightTypes then tells a stored integer 1 from a stored text "1": two integers
    // read "integer/integer".
    qint64 number;
    QString questionF, answer1F, rightF, questionS, rightS, rightTypes;
    // Compares all members, which lets whole vectors of rows be checked with a single EXPECT_EQ.
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it when a comparison of
// rows fails. Without it the failure would print the bytes of the struct instead of its texts.
void PrintTo(const Row& r, std::ostream* os) {
    *os << r.number << " [" << r.questionF.toStdString() << "|" << r.answer1F.toStdString() << "|"
        << r.rightF.toStdString() << "|" << r.questionS.toStdString() << "|"
        << r.rightS.toStdString() << "|" << r.rightTypes.toStdString() << "]";
}

// GoogleTest builds a new fixture object for each test, so the shell fixture is made anew and no
// test may count on rows that another one added.
class TestEditor : public ::testing::Test {
protected:
    std::shared_ptr<Database> db() { return Database::open(f.profile().database()); }
    // Fills only the first wording's question and the two right-answer numbers. The four answers
    // and the whole second wording are left to the column defaults and come back from stored as
    // empty texts, which is why expected rows write {} for them.
    void addQuestion(const QString& id, qint64 n) {
        Statement st(*db(),
                     QStringLiteral("INSERT INTO Questions (ObjectID, NumberOfTheQuestion, "
                                    "Question_F, NumberOfTheCorrectAnswer_F, "
                                    "NumberOfTheCorrectAnswer_S) VALUES (?1, ?2, ?3, 1, 1)"));
        st.bind(1, id);
        st.bind(2, n);
        // The text carries the number, so a test can tell from memo(1) alone which row the editor
        // stands on.
        st.bind(3, QStringLiteral("Вопрос %1").arg(n));
        st.step();
    }
    // Reads the table and not the dialog's data set, so an edit that has not been posted does not
    // show up here. The rows are sorted by question number whatever the order of insertion, so
    // index 0 is the lowest number.
    std::vector<Row> stored(const QString& id) {
        Statement st(
            *db(),
            QStringLiteral("SELECT NumberOfTheQuestion, Question_F, Answer1_F, "
                           "NumberOfTheCorrectAnswer_F, Question_S, NumberOfTheCorrectAnswer_S,"
                           " typeof(NumberOfTheCorrectAnswer_F) || '/' || "
                           "typeof(NumberOfTheCorrectAnswer_S) FROM Questions WHERE ObjectID "
                           "= ?1 ORDER BY NumberOfTheQuestion"));
        st.bind(1, id);
        std::vector<Row> rows;
        while (st.step())
            rows.push_back({st.integer(0), st.text(1), st.text(2), st.text(3), st.text(4),
                            st.text(5), st.text(6)});
        return rows;
    }
    // The object must be loaded before the dialog is shown, since the editor takes the questions
    // of the loaded object. A failed ASSERT leaves only this helper; the calling test goes on.
    void openAt(const QString& id) {
        f.open();
        ASSERT_TRUE(f.shell().LoadTree(id));
        testEditorDialog->show();
    }
    // click() on a disabled button does nothing. Pressing Next on the last row is therefore a
    // valid step that must leave everything as it was.
    void click(Nav::Command b) { testEditorDialog->m_navigator->button(b)->click(); }
    bool enabled(Nav::Command b) { return testEditorDialog->m_navigator->button(b)->isEnabled(); }
    // The buttons that can be pressed, as their letters: f p n l i d e s c r.
    std::string pressable() {
        std::string s;
        // The letter at index b stands for the command with value b, so the literal must follow
        // the order of the enum, with "s" for Post. A command added to the enum needs its letter
        // here, or the index reaches the end of the literal.
        for (int b = 0; b < Nav::CommandCount; ++b)
            if (enabled(Nav::Command(b)))
                s += "fpnlidescr"[b];
        return s;
    }
    void typeInto(QWidget* w, const QString& text) {
        // In a text box the cursor goes to the end first, so typing appends: "Вопрос 2" and " и
        // ещё" give "Вопрос 2 и ещё". A line edit keeps its selection, so a caller can select all
        // and have the old number replaced.
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->moveCursor(QTextCursor::End);
        // Key by key, as a keyboard sends them (QTest's own clicks know only ASCII).
        for (const QChar c : text) {
            // The character travels as the text of the event, which is what the edit widgets
            // insert; the key code plays no part, so Cyrillic letters arrive like any others.
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // The dialog's own data set. Besides its state it gives the tests the dialog's database, on
    // which they create the triggers that refuse a write.
    DataSet& query() { return testEditorDialog->m_questions; }
    // 1 .. 10: the question and four answers of the first wording, then of the second
    BoundTextEdit* memo(int n) { return testEditorDialog->m_wordingTexts[size_t(n - 1)]; }

    ShellFixture f;
};

// The neighbour's id "12" begins with the tested id "1", so a lookup that matched by prefix would
// count the wrong numbers and fail here.
TEST_F(TestEditor, NewQuestionTakesTheSmallestFreeNumberAndIsStoredAtOnce) {
    f.profile().addChild(QStringLiteral("1"), 2, QStringLiteral("Химия"));
    // With 1, 2, 4 present the gap 3 is taken; with 2, 3 present it is 1, although object "12"
    // already has a 1; with 1, 2, 3 there is no gap and 4 follows. The last case inserts 4 before
    // 1 and 2, so insertion order must not matter.
    const struct {
        std::vector<qint64> present, other; // numbers of the object and of object "12"
        qint64 expected;
    } cases[] = {{{}, {1, 2}, 1},  {{1, 2, 4}, {3}, 3}, {{1, 2, 3}, {}, 4},
                 {{2, 3}, {1}, 1}, {{1}, {}, 2},        {{4, 1, 2}, {}, 3}};
    openAt(QStringLiteral("1"));
    // Hidden so that each case can rewrite the table first; the show() inside the loop then reads
    // the new rows.
    testEditorDialog->hide();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        db()->exec(QStringLiteral("DELETE FROM Questions"));
        for (qint64 n : c.present)
            addQuestion(QStringLiteral("1"), n);
        for (qint64 n : c.other)
            addQuestion(QStringLiteral("12"), n);
        testEditorDialog->show();
        // Taken before the click, so that the comparison also proves that the rows already there
        // were not touched.
        std::vector<Row> expected = stored(QStringLiteral("1"));

        click(Nav::Insert);

        // Nothing has been typed or posted yet, but the row is expected in the table with both
        // right answers set to the integer 1 and with empty texts.
        expected.push_back({c.expected, {}, {}, "1", {}, "1", "integer/integer"});
        // The new number can fall between the old ones, as 3 does in 1, 2, 4, while stored returns
        // the rows in number order.
        std::sort(expected.begin(), expected.end(),
                  [](const Row& a, const Row& b) { return a.number < b.number; });
        EXPECT_EQ(stored(QStringLiteral("1")), expected);
        EXPECT_EQ(stored(QStringLiteral("12")).size(), c.other.size());
        EXPECT_EQ(testEditorDialog->m_numberEdit->text(), QString::number(c.expected));
        EXPECT_EQ(testEditorDialog->m_firstRightAnswerEdit->text(), QStringLiteral("1"));
        EXPECT_EQ(testEditorDialog->m_secondRightAnswerEdit->text(), QStringLiteral("1"));
        EXPECT_TRUE(query().editing()) << "ready for the texts";
        // A row without neighbours offers no moves. Otherwise first and prior are offered but not
        // next and last, even when the new number is 1 and the others are 2 and 3: in the data set
        // the new row stands behind the rest.
        EXPECT_EQ(pressable(), c.present.empty() ? "idsc" : "fpidsc");
        testEditorDialog->hide();
    }
    EXPECT_EQ(f.ui.errors, QStringList());
}

TEST_F(TestEditor, TextsTypedInPlaceAreStoredByPostOrByMovingAway) {
    for (qint64 n : {1, 2})
        addQuestion(QStringLiteral("1"), n);
    openAt(QStringLiteral("1"));
    EXPECT_EQ(memo(1)->toPlainText(), QStringLiteral("Вопрос 1"));
    // On the first of two rows there is nothing before it, so "f" and "p" are missing. Edit and
    // refresh are offered while no edit is open, post and cancel are not.
    EXPECT_EQ(pressable(), "nlider");

    typeInto(memo(2), QStringLiteral("Протон"));
    EXPECT_TRUE(query().editing()) << "typing starts the edit";
    EXPECT_EQ(pressable(), "nlidsc");
    // Turning to the second wording's page does not end the edit. Both typed texts belong to the
    // same row and are stored together by the one move below.
    testEditorDialog->m_wordingPages->setCurrentIndex(1);
    typeInto(memo(6), QStringLiteral("Заряд?"));
    click(Nav::Next); // moving away stores
    EXPECT_EQ(testEditorDialog->m_numberEdit->text(), QStringLiteral("2"));
    EXPECT_EQ(memo(1)->toPlainText(), QStringLiteral("Вопрос 2"));
    EXPECT_EQ(stored(QStringLiteral("1"))[0],
              (Row{1, QStringLiteral("Вопрос 1"), QStringLiteral("Протон"), "1",
                   QStringLiteral("Заряд?"), "1", "integer/integer"}));

    // Cancel brings the stored texts back.
    typeInto(memo(1), QStringLiteral(" и ещё"));
    EXPECT_EQ(memo(1)->toPlainText(), QStringLiteral("Вопрос 2 и ещё"));
    click(Nav::Cancel);
    EXPECT_EQ(memo(1)->toPlainText(), QStringLiteral("Вопрос 2"));
    EXPECT_FALSE(query().editing());

    // Edit, then post.
    click(Nav::Edit);
    EXPECT_TRUE(query().editing());
    // memo(10) is the fourth answer of the second wording, the column Answer4_S. Its line break
    // has to survive the way into the table and back.
    memo(10)->setPlainText(QStringLiteral("строка 1\nстрока 2"));
    click(Nav::Post);
    EXPECT_FALSE(query().editing());
    EXPECT_EQ(memo(10)->toPlainText(), QStringLiteral("строка 1\nстрока 2"));
    Statement st(*db(), QStringLiteral("SELECT Answer4_S FROM Questions WHERE "
                                       "NumberOfTheQuestion = 2"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), QStringLiteral("строка 1\nстрока 2"));
    EXPECT_EQ(f.ui.errors, QStringList());
}

TEST_F(TestEditor, NavigatorMovesAndOffersWhatFitsTheRow) {
    // Added out of order, so that starting on 1 and walking to 3 proves that the editor sorts by
    // number.
    for (qint64 n : {3, 1, 2})
        addQuestion(QStringLiteral("1"), n);
    openAt(QStringLiteral("1"));
    // Each step starts from the row the step before left. The last one presses Next on row 3,
    // where the button is disabled, and must change neither the number nor the buttons.
    const struct {
        Nav::Command press;
        const char* number;
        const char* pressable;
    } steps[] = {
        {Nav::Last, "3", "fpider"},   {Nav::Prior, "2", "fpnlider"}, {Nav::First, "1", "nlider"},
        {Nav::Next, "2", "fpnlider"}, {Nav::Next, "3", "fpider"},    {Nav::Next, "3", "fpider"},
    };
    EXPECT_EQ(testEditorDialog->m_numberEdit->text(), QStringLiteral("1")) << "in number order";
    for (const auto& s : steps) {
        click(s.press);
        EXPECT_EQ(testEditorDialog->m_numberEdit->text(), QString::fromLatin1(s.number));
        EXPECT_EQ(pressable(), s.pressable) << s.number;
    }

    // Refresh reads the rows again and stays where it was.
    click(Nav::Prior);
    // Row 4 is written past the dialog while it stands on row 2, so the data set learns of it only
    // through Refresh.
    addQuestion(QStringLiteral("1"), 4);
    click(Nav::Refresh);
    EXPECT_EQ(query().recordCount(), 4);
    EXPECT_EQ(testEditorDialog->m_numberEdit->text(), QStringLiteral("2"));
}

TEST_F(TestEditor, DeleteAsksFirst) {
    for (qint64 n : {1, 2, 3})
        addQuestion(QStringLiteral("1"), n);
    openAt(QStringLiteral("1"));
    click(Nav::Next);
    // The scripted answer to the confirmation. With false the question must still be asked,
    // exactly once, and the row must stay both in the table and on the screen.
    f.ui.confirmAnswer = false;
    click(Nav::Delete);
    EXPECT_EQ(f.ui.questions, QStringList{deleteRecordQuestion()});
    EXPECT_EQ(stored(QStringLiteral("1")).size(), 3u);
    EXPECT_EQ(testEditorDialog->m_numberEdit->text(), QStringLiteral("2"));

    f.ui.confirmAnswer = true;
    // Row 2 of 1, 2, 3 goes and the editor moves on to 3. The numbers 1 and 3 are left, so the
    // Insert that follows must take 2 and not 4.
    click(Nav::Delete);
    EXPECT_EQ(stored(QStringLiteral("1")).size(), 2u);
    EXPECT_EQ(testEditorDialog->m_numberEdit->text(), QStringLiteral("3")) << "on the next row";
    EXPECT_EQ(memo(1)->toPlainText(), QStringLiteral("Вопрос 3"));

    click(Nav::Insert); // the gap is filled first
    EXPECT_EQ(testEditorDialog->m_numberEdit->text(), QStringLiteral("2"));
}

// The editor assigns the number itself, so keys sent to the field must neither change it nor start
// an edit, and opening an edit must not make it writable.
TEST_F(TestEditor, QuestionNumberCannotBeTypedInto) {
    addQuestion(QStringLiteral("1"), 1);
    openAt(QStringLiteral("1"));
    EXPECT_TRUE(testEditorDialog->m_numberEdit->isReadOnly());
    typeInto(testEditorDialog->m_numberEdit, QStringLiteral("9"));
    EXPECT_EQ(testEditorDialog->m_numberEdit->text(), QStringLiteral("1"));
    EXPECT_FALSE(query().editing());
    click(Nav::Edit);
    EXPECT_TRUE(testEditorDialog->m_numberEdit->isReadOnly());
}

TEST_F(TestEditor, ObjectWithoutQuestionsOpensEmptyWithOnlyInsert) {
    addQuestion(QStringLiteral("12"), 1);
    openAt(QStringLiteral("1"));
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(memo(n)->toPlainText(), QString());
        // Without a row there is nothing the typed text could belong to, so the fields are closed
        // for typing until Insert makes one.
        EXPECT_TRUE(memo(n)->isReadOnly());
    }
    EXPECT_EQ(testEditorDialog->m_numberEdit->text(), QString());
    EXPECT_TRUE(testEditorDialog->m_firstRightAnswerEdit->isReadOnly());
    // Refresh stays on offer beside Insert, since reading the rows again needs no current row.
    EXPECT_EQ(pressable(), "ir");
    EXPECT_EQ(testEditorDialog->m_wordingPages->currentIndex(), 0);
}

// A right-answer number that names none of the four answers would make a test that cannot
// be finished: post, a move and closing all refuse it, and the row stays in edit mode.
TEST_F(TestEditor, RightAnswerOutsideOneToFourIsRefusedAndTheRowStaysInEditMode) {
    addQuestion(QStringLiteral("1"), 1);
    addQuestion(QStringLiteral("1"), 2);
    openAt(QStringLiteral("1"));
    const std::vector<Row> before = stored(QStringLiteral("1"));
    const QString second =
        QStringLiteral("«Вопрос второй»: номер верного ответа\nдолжен быть числом от 1 до 4.");
    // Two layers refuse. "abc" is no integer and fails in the data layer, which fills error; 5, 0,
    // -1 and the empty field get past it and are stopped by the editor's range check, which fills
    // message. Exactly one of the two is set in each case.
    const struct {
        const char* what;
        const char* typed;
        bool secondWording;
        QString error;   // the data layer's, in the error box
        QString message; // the editor's own
    } cases[] = {
        {"letters are no number",
         "abc",
         false,
         QStringLiteral("«abc» не является целым числом."),
         {}},
        {"five is beyond the four answers", "5", true, {}, second},
        {"zero names no answer", "0", true, {}, second},
        {"a negative number names none", "-1", true, {}, second},
        {"an empty field names none", "", true, {}, second},
    };
    // The three ways that would store the pending row. Next needs a second question to move to,
    // which is why two were added.
    const std::function<void()> attempts[] = {
        [&] { click(Nav::Post); },
        [&] { click(Nav::Next); },
        [&] { testEditorDialog->close(); },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BoundLineEdit* right = c.secondWording ? testEditorDialog->m_secondRightAnswerEdit
                                               : testEditorDialog->m_firstRightAnswerEdit;
        // Starts from the first page, so that finding page 1 after the refusal shows that the
        // editor turned to it by itself.
        testEditorDialog->m_wordingPages->setCurrentIndex(0);
        right->selectAll();
        typeInto(right, QString::fromUtf8(c.typed));
        if (!*c.typed)
            right->del(); // typing nothing: the old number is deleted
        // A change in another field, to see that a refusal keeps the whole edit and not just the
        // faulty number.
        typeInto(memo(1), QStringLiteral("!"));
        for (const auto& attempt : attempts) {
            // Emptied before every attempt, so each of the three must report the refusal anew and
            // report it once.
            f.ui.errors.clear();
            f.ui.messages.clear();
            attempt();
            EXPECT_EQ(f.ui.errors, c.error.isEmpty() ? QStringList() : QStringList{c.error});
            EXPECT_EQ(f.ui.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
            EXPECT_TRUE(query().editing());
            EXPECT_TRUE(testEditorDialog->isVisible());
            EXPECT_EQ(testEditorDialog->m_numberEdit->text(), QStringLiteral("1"));
            EXPECT_EQ(right->text(), QString::fromUtf8(c.typed));
            EXPECT_TRUE(memo(1)->toPlainText().startsWith(QStringLiteral("Вопрос 1!")));
            EXPECT_EQ(stored(QStringLiteral("1")), before);
            if (!c.message.isEmpty()) {
                EXPECT_EQ(testEditorDialog->m_wordingPages->currentIndex(), 1)
                    << "the page of the wording to mend";
            }
        }
        // Brings back the stored right answers and text, so the next case starts from the same
        // row. The assertion after it stops the test if an edit stayed open.
        click(Nav::Cancel);
        ASSERT_FALSE(query().editing());
    }

    // A number from 1 to 4 is stored.
    testEditorDialog->m_secondRightAnswerEdit->selectAll();
    typeInto(testEditorDialog->m_secondRightAnswerEdit, QStringLiteral("4"));
    f.ui.errors.clear();
    click(Nav::Post);
    EXPECT_EQ(f.ui.errors, QStringList());
    EXPECT_FALSE(query().editing());
    EXPECT_EQ(stored(QStringLiteral("1"))[0],
              (Row{1, QStringLiteral("Вопрос 1"), {}, "1", {}, "4", "integer/integer"}));
}

// A wording without a question text is not asked by the test: it is stored, and the user
// is told which wording lacks its question.
TEST_F(TestEditor, WordingWithoutQuestionIsStoredWithAWarning) {
    addQuestion(QStringLiteral("1"), 1);
    openAt(QStringLiteral("1"));
    const struct {
        const char* what;
        const char *first, *second;
        const char* warning; // empty: none
    } cases[] = {
        {"both wordings ask: no warning", "Вопрос?", "Вопрос!", ""},
        {"the second asks nothing", "Вопрос?", "",
         "Нет текста вопроса: «Вопрос второй».\nТест не задаёт формулировку без вопроса."},
        {"spaces and line breaks ask nothing", " \n ", "Вопрос!",
         "Нет текста вопроса: «Вопрос первый».\nТест не задаёт формулировку без вопроса."},
        {"neither asks", "", "",
         "Нет текста вопроса: «Вопрос первый», «Вопрос второй».\nТест не задаёт формулировку "
         "без вопроса."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases work on the same row, so both texts are set each time and nothing of the case
        // before remains.
        click(Nav::Edit);
        memo(1)->setPlainText(QString::fromUtf8(c.first));
        memo(6)->setPlainText(QString::fromUtf8(c.second));
        f.ui.messages.clear();
        click(Nav::Post);
        EXPECT_EQ(f.ui.messages,
                  *c.warning ? QStringList{QString::fromUtf8(c.warning)} : QStringList());
        EXPECT_FALSE(query().editing()) << "stored all the same";
        const Row row = stored(QStringLiteral("1"))[0];
        // The text is stored exactly as entered: " \n " counts as no question for the warning, but
        // it is not trimmed in the table.
        EXPECT_EQ(row.questionF, QString::fromUtf8(c.first));
        EXPECT_EQ(row.questionS, QString::fromUtf8(c.second));
    }
    EXPECT_EQ(f.ui.errors, QStringList());
}

TEST_F(TestEditor, ClosingStoresWhatWasTypedAndReleasesTheDatabase) {
    addQuestion(QStringLiteral("1"), 1);
    openAt(QStringLiteral("1"));
    typeInto(memo(3), QStringLiteral("Нейтрон"));
    testEditorDialog->close();
    EXPECT_FALSE(testEditorDialog->isVisible());
    // The text went into memo(3), the second answer, so the first answer must still be empty and
    // Answer2_F must hold it.
    EXPECT_EQ(stored(QStringLiteral("1"))[0].answer1F, QString());
    Statement st(*db(), QStringLiteral("SELECT Answer2_F FROM Questions"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), QStringLiteral("Нейтрон"));
    EXPECT_FALSE(query().active());
    EXPECT_TRUE(query().connection().isEmpty()) << "no profile file stays held";
    EXPECT_EQ(memo(3)->toPlainText(), QString()) << "a closed editor shows nothing";
}

TEST_F(TestEditor, RefusedWritesLeaveTheRowsAsTheyWere) {
    addQuestion(QStringLiteral("1"), 1);
    openAt(QStringLiteral("1"));
    const std::vector<Row> before = stored(QStringLiteral("1"));
    // The trigger makes SQLite abort the INSERT that the editor sends, which stands for any write
    // the database refuses.
    query().database().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Questions "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    click(Nav::Insert);
    // An assertion and not an expectation, because the next line reads errors[0].
    ASSERT_EQ(f.ui.errors.size(), 1);
    EXPECT_TRUE(f.ui.errors[0].contains(QStringLiteral("refused"))) << f.ui.errors[0];
    EXPECT_EQ(stored(QStringLiteral("1")), before);
    EXPECT_FALSE(query().editing()) << "the row that could not be made is dropped";
    EXPECT_EQ(query().recordCount(), 1);
    EXPECT_EQ(testEditorDialog->m_numberEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(memo(1)->toPlainText(), QStringLiteral("Вопрос 1"));
    EXPECT_EQ(pressable(), "ider");

    // The second trigger has the same name, so the first must be dropped before it can be created.
    query().database().exec(QStringLiteral("DROP TRIGGER refuse"));
    query().database().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Questions "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    typeInto(memo(1), QStringLiteral("?"));
    click(Nav::Post);
    EXPECT_EQ(f.ui.errors.size(), 2);
    EXPECT_TRUE(query().editing()) << "the typed text waits for another try";
    EXPECT_EQ(memo(1)->toPlainText(), QStringLiteral("Вопрос 1?"));
    EXPECT_EQ(stored(QStringLiteral("1")), before);
    query().database().exec(QStringLiteral("DROP TRIGGER refuse"));
    // Post is pressed again without typing: the text kept from the refused attempt is what gets
    // stored.
    click(Nav::Post);
    EXPECT_EQ(stored(QStringLiteral("1"))[0].questionF, QStringLiteral("Вопрос 1?"));
}

// What the editor writes is what the test asks.
TEST_F(TestEditor, QuestionWrittenHereIsAskedByTheTest) {
    openAt(QStringLiteral("1"));
    click(Nav::Insert);
    typeInto(memo(1), QStringLiteral("Сколько будет 2 + 2?"));
    const QString answers[] = {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                               QStringLiteral("22")};
    // The same four answers go into both wordings: memo(2) to memo(5) for the first, memo(7) to
    // memo(10) for the second.
    for (int k = 0; k < 4; ++k) {
        typeInto(memo(2 + k), answers[k]);
        typeInto(memo(7 + k), answers[k]);
    }
    typeInto(memo(6), QStringLiteral("2 + 2 = ?"));
    // Insert has put a 1 here; with it selected, the typed "2" replaces it instead of making a
    // two-digit number.
    testEditorDialog->m_firstRightAnswerEdit->selectAll();
    typeInto(testEditorDialog->m_firstRightAnswerEdit, QStringLiteral("2"));
    testEditorDialog->m_secondRightAnswerEdit->selectAll();
    typeInto(testEditorDialog->m_secondRightAnswerEdit, QStringLiteral("2"));
    click(Nav::Post);
    testEditorDialog->hide();

    testRunDialog->show();
    for (int w = 0; w < 2; ++w) {
        EXPECT_TRUE(testRunDialog->m_page->toPlainText().startsWith(
            w == 0 ? QStringLiteral("Сколько будет 2 + 2?") : QStringLiteral("2 + 2 = ?")));
        // The answers are shuffled on the page. m_answerOrder gives the stored answer number
        // behind each button, so the button holding 2, the answer "4", is the one to press.
        for (int k = 0; k < 4; ++k)
            if (testRunDialog->m_answerOrder[size_t(k)] == 2)
                testRunDialog->answerButton(k)->click();
        EXPECT_EQ(testRunDialog->m_nextButton->text(), QStringLiteral("Правильно"));
        testRunDialog->m_nextButton->click();
    }
    EXPECT_EQ(testRunDialog->m_nextButton->text(), QStringLiteral("Оценка 100.00%"));
    testRunDialog->hide();
}

} // namespace
