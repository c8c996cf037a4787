// The search: which objects the words find and what each row shows, the way from a row to
// the centre (with the catalogue, the one way through the learning test), and what the
// dialog keeps of a profile from elsewhere.

#include "learning/catalogue.h"
#include "learning/searchdialog.h"
#include "learning/testrun.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "settings/settingsdialog.h"
#include "store/database.h"
#include "store/layout.h"
#include "store/names.h"
#include "store/objectsearch.h"
#include "tests/learning/termrows.h"
#include "tests/support/shellfixture.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// One question with both wordings: a question text and four answers each.
void insertQuestion(const QString& databaseFile, const QString& objectId, const QStringList& first,
                    const QStringList& second) {
    // Opens its own handle for the length of the call. The statement refers to the database, so
    // the handle is declared first and outlives it.
    auto db = Database::open(databaseFile);
    // The question number and both correct answers are fixed at 1, so this helper is meant to be
    // called once for an object. Parameters ?2 to ?6 take the first wording and ?7 to ?11 the
    // second, each as question text followed by four answers.
    Statement insert(
        *db, QStringLiteral("INSERT INTO Questions (ObjectID, NumberOfTheQuestion, Question_F, "
                            "Answer1_F, Answer2_F, Answer3_F, Answer4_F, "
                            "NumberOfTheCorrectAnswer_F, Question_S, Answer1_S, Answer2_S, "
                            "Answer3_S, Answer4_S, NumberOfTheCorrectAnswer_S) VALUES (?1, 1, "
                            "?2, ?3, ?4, ?5, ?6, 1, ?7, ?8, ?9, ?10, ?11, 1)"));
    insert.bind(1, objectId);
    // Index 0 is the question and 1 to 4 are the answers: for i = 2 the second answers go to ?4
    // and ?9. value() gives an empty string past the end of a list, so a short list leaves the
    // remaining answers empty and {} leaves out a whole wording.
    for (int i = 0; i < 5; ++i) {
        insert.bind(2 + i, first.value(i));
        insert.bind(7 + i, second.value(i));
    }
    // Binding alone writes nothing; the row is inserted by this step.
    insert.step();
}

// Корень - Физика (11), Химия (12) - Ёжик в тумане (122), Электрон (123) - Орбиталь (1232),
// and "Без папки" (13), whose folder has gone.
void buildSearchTree(ProfileBuilder& p) {
    // Parents are added before their children, since a child's id is built on its parent's: "12"
    // and 3 give "123", and "123" and 2 give "1232".
    p.addChild(QStringLiteral("1"), 1, QStringLiteral("Физика"));
    p.addChild(QStringLiteral("1"), 2, QStringLiteral("Химия"));
    p.addChild(QStringLiteral("12"), 2, QStringLiteral("Ёжик в тумане"));
    p.addChild(QStringLiteral("12"), 3, QStringLiteral("Электрон"));
    p.addChild(QStringLiteral("123"), 2, QStringLiteral("Орбиталь"));
    p.addChild(QStringLiteral("1"), 3, QStringLiteral("Без папки"), false);
    // Object 99 does not exist in the tree. Its term is there to show that a term without an
    // object is not offered as a result.
    insertTerms(p.database(), {{QStringLiteral("11"), QStringLiteral("Механика")},
                               {QStringLiteral("12"), QStringLiteral("Атом")},
                               {QStringLiteral("99"), QStringLiteral("Атомный призрак")}});
    // Question and answers differ between the two wordings, so a hit shows which of the four kinds
    // of text was searched.
    insertQuestion(p.database(), QStringLiteral("11"),
                   {QStringLiteral("Что такое сила?"), QStringLiteral("Мера взаимодействия"),
                    QStringLiteral("Масса"), QStringLiteral("Скорость"), QStringLiteral("Путь")},
                   {QStringLiteral("Сила измеряется в"), QStringLiteral("Ньютонах"),
                    QStringLiteral("Джоулях"), QStringLiteral("Ваттах"), QStringLiteral("Омах")});
    // The name comes before the question that holds the same word.
    insertQuestion(p.database(), QStringLiteral("123"),
                   {QStringLiteral("Заряд электрона?"), QStringLiteral("Отрицательный")}, {});
}

// Each row as "name|what matched|text|path".
QStringList rowsOf(const SearchRows& rows) {
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList cells;
        // The four columns are name, what matched, matching text and path. The root has an empty
        // path, so its line ends with the separator.
        for (int c = 0; c < 4; ++c)
            cells << rows.cellText(r, c);
        out << cells.join(u'|');
    }
    return out;
}

TEST(ObjectSearchFilter, FindsEveryObjectWhoseTextsHoldTheWords) {
    TempProgramFolder program;
    ProfileBuilder profile(QStringLiteral("Поиск"));
    buildSearchTree(profile);
    // These letters test folding. The full case folding of ẞ is "ss", one character longer, and
    // each of the last two letters takes two UTF-16 units. A fold that changed the length would
    // shift the position of every text stored after this name.
    profile.addChild(QStringLiteral("1"), 4, QStringLiteral("STRAẞE 𐐀𐐁"));
    SearchRows rows;
    // The index is read once, through a handle that lasts for this statement only. The searches
    // below run on what the index holds in memory.
    rows.Index = ObjectSearch::read(*Database::open(profile.database()));

    // Each case gives the typed words and the complete expected rows in order. An object appears
    // once, by its best match: a name goes before a term, a term before a question or answer. For
    // "о", "Физика" has several answers with that letter as well, yet it is listed once, by its
    // question. Several words must all occur in the same text, so "сила масса" finds nothing
    // although both words belong to one question.
    const struct {
        const char* what;
        const char* typed;
        QStringList found;
    } cases[] = {
        {"a name", "физ", {"Физика|имя|Физика|Корень"}},
        {"a word inside a name", "рбит", {"Орбиталь|имя|Орбиталь|Корень › Химия › Электрон"}},
        {"a term", "механ", {"Физика|термин|Механика|Корень"}},
        {"a term of an object without row finds nothing", "призрак", {}},
        {"a question", "что такое", {"Физика|вопрос|Что такое сила?|Корень"}},
        {"an answer", "взаимодейств", {"Физика|ответ|Мера взаимодействия|Корень"}},
        {"the second wording's question", "измеряется", {"Физика|вопрос|Сила измеряется в|Корень"}},
        {"the second wording's answer", "ньютон", {"Физика|ответ|Ньютонах|Корень"}},
        {"letter case", "ХиМ", {"Химия|имя|Химия|Корень"}},
        {"ё typed as е", "ежик", {"Ёжик в тумане|имя|Ёжик в тумане|Корень › Химия"}},
        {"ё typed finds е", "МЁХАН", {"Физика|термин|Механика|Корень"}},
        {"several words in one text",
         "тумане ЕЖ",
         {"Ёжик в тумане|имя|Ёжик в тумане|Корень › Химия"}},
        {"several words, each in another text", "сила масса", {}},
        {"the name before a question with the same word",
         "электрон",
         {"Электрон|имя|Электрон|Корень › Химия"}},
        {"a question when the name lacks a word",
         "электрона заряд",
         {"Электрон|вопрос|Заряд электрона?|Корень › Химия"}},
        {"names first, then terms, then questions",
         "о",
         {"Корень|имя|Корень|", "Электрон|имя|Электрон|Корень › Химия",
          "Орбиталь|имя|Орбиталь|Корень › Химия › Электрон", "Химия|термин|Атом|Корень",
          "Физика|вопрос|Что такое сила?|Корень"}},
        {"the root has no path", "корень", {"Корень|имя|Корень|"}},
        // Folded letters keep their length: the terms and questions, read after this name, are
        // found where they are (the cases above).
        {"a capital sharp s", "straß", {"STRAẞE 𐐀𐐁|имя|STRAẞE 𐐀𐐁|Корень"}},
        {"a letter beyond the first plane", "𐐨𐐩", {"STRAẞE 𐐀𐐁|имя|STRAẞE 𐐀𐐁|Корень"}},
        {"no match", "кварк", {}},
        {"nothing typed", "  ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Hits are replaced as a whole for each case, so the cases do not depend on one another.
        // Typed blanks contain no word and give no hits, rather than matching everything.
        rows.Hits = rows.Index.find(QString::fromUtf8(c.typed));
        EXPECT_EQ(rowsOf(rows), c.found);
    }
}

// A profile from elsewhere: texts of megabytes are kept only as far as they are shown, and
// markup stays text.
TEST(ObjectSearchFilter, KeepsTextsFromElsewhereBoundedAndAsTyped) {
    TempProgramFolder program;
    ProfileBuilder profile(QStringLiteral("Чужой"));
    // 14 characters of marked-up text followed by 1 << 20 = 1,048,576 letters, about two megabytes
    // in UTF-8.
    const QString huge = QStringLiteral("<b>жирный</b> ") + QString(1 << 20, u'я');
    profile.addChild(QStringLiteral("1"), 1, QStringLiteral("Обычный"));
    // The object is created under an ordinary name and gets the long one afterwards as a field
    // value. The same text then becomes its question, so name and question differ only in how much
    // of them is kept.
    profile.setField(QStringLiteral("11"), QStringLiteral("ObjectName"), huge);
    insertQuestion(profile.database(), QStringLiteral("11"), {huge}, {});
    profile.release();
    SearchRows rows;
    rows.Index = ObjectSearch::read(*Database::open(profile.database()));
    rows.Hits = rows.Index.find(QStringLiteral("<b>жирный"));
    ASSERT_EQ(rows.rowCount(), 1);
    // The name is cut to its limit, and the tags at its start come through as plain characters.
    EXPECT_EQ(rows.cellText(0, SearchRows::NameColumn).size(), ObjectNameLimit);
    EXPECT_TRUE(rows.cellText(0, SearchRows::NameColumn).startsWith(QStringLiteral("<b>жирный")));
    EXPECT_EQ(rows.cellText(0, SearchRows::MatchColumn), QStringLiteral("имя"));
    // 300 letters in a row occur in the question but no longer in the name: a name is searched
    // only as far as it is kept, and the match therefore falls to the question.
    rows.Hits = rows.Index.find(QString(300, u'я'));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.cellText(0, SearchRows::MatchColumn), QStringLiteral("вопрос"));
    EXPECT_EQ(rows.cellText(0, SearchRows::TextColumn).size(), PageTextLimit);
}

class SearchDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tree must be complete before the shell opens the profile.
        buildSearchTree(f.profile());
        f.open();
        s = searchDialog;
    }
    void TearDown() override { s->hide(); }
    ShellFixture f;
    SearchDialog* s = nullptr;
};

TEST_F(SearchDialogTest, EnterDoubleClickAndOkMakeTheObjectTheCentre) {
    // Every way starts from the same state, with the second row chosen by the Down key, so each
    // must act on the chosen row and not simply on the first.
    const struct {
        const char* how;
        std::function<void(SearchDialog*)> go;
    } ways[] = {
        {"Enter in the field",
         [](SearchDialog* d) { QTest::keyClick(d->m_wordsEdit, Qt::Key_Return); }},
        {"Enter in the list",
         [](SearchDialog* d) { QTest::keyClick(d->m_resultGrid, Qt::Key_Enter); }},
        {"a double click on the row",
         [](SearchDialog* d) {
             // One and a half row heights is the middle of the second row: with rows of 20 pixels,
             // y = 30 lies between 20 and 39.
             const int y = d->m_resultGrid->rowHeight() * 3 / 2;
             // A real double click begins with an ordinary click, so one is sent first, at the
             // same point.
             QTest::mouseClick(d->m_resultGrid->viewport(), Qt::LeftButton, {}, QPoint(40, y));
             QTest::mouseDClick(d->m_resultGrid->viewport(), Qt::LeftButton, {}, QPoint(40, y));
         }},
        {"OK", [](SearchDialog* d) { d->m_okButton->click(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        // The previous way has moved the centre, so each pass goes back to the root; otherwise a
        // way that did nothing could still find the expected object there.
        ASSERT_TRUE(f.shell().LoadTree(QStringLiteral("1")));
        s->show();
        s->m_wordsEdit->setText(QStringLiteral("он")); // Электрон, then Физика by "Ньютонах"
        // Setting the text searches at once. The next steps need a second row, so the test stops
        // here if there is none.
        ASSERT_GE(s->m_rows.rowCount(), 2);
        // The key goes to the input field but moves the choice in the list, so the user need not
        // leave the field.
        QTest::keyClick(s->m_wordsEdit, Qt::Key_Down);
        // The id is taken before confirming, because closing the dialog empties the rows.
        const QString chosen = s->m_rows.objectIdAt(1);
        w.go(s);
        EXPECT_EQ(f.ui.messages, QStringList());
        EXPECT_FALSE(s->isVisible());
        EXPECT_EQ(State.CurrentObjectID, chosen);
        EXPECT_EQ(QDir(currentDir()).canonicalPath(), QDir(objectFolder(chosen)).canonicalPath());
        // Nothing of the profile is kept while the dialog is closed.
        EXPECT_TRUE(s->m_rows.Index.isEmpty());
        EXPECT_EQ(s->m_rows.rowCount(), 0);
        EXPECT_EQ(s->m_profile.connection(), QString());
    }
}

TEST_F(SearchDialogTest, NothingFoundOrAnObjectWithoutFolderTellsAndStays) {
    // The first case has no hit at all. The second has one, but its object has no folder and so
    // cannot become the centre.
    const struct {
        const char* typed;
        const char* message;
    } cases[] = {
        {"кварк", "Ничего не найдено"},
        {"без папки", "Объект не найден!"},
    };
    s->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Messages pile up in the fixture, so they are cleared to let each case be compared with
        // exactly one.
        f.ui.messages.clear();
        s->m_wordsEdit->setText(QString::fromUtf8(c.typed));
        s->m_okButton->click();
        EXPECT_EQ(f.ui.messages, QStringList({QString::fromUtf8(c.message)}));
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(State.CurrentObjectID, QStringLiteral("1"));
        // The label must not interpret markup, because its text may hold what a user typed or what
        // a profile contains.
        EXPECT_EQ(s->m_foundLabel->textFormat(), Qt::PlainText);
    }
    // This is the count of the last case, "без папки", whose two words both occur in one name.
    EXPECT_EQ(s->m_foundLabel->text(), QStringLiteral("Найдено объектов: 1"));
}

// A database the search cannot read through (a profile from elsewhere without its questions
// table) is told, and the window holds nothing of it.
TEST_F(SearchDialogTest, AProfileThatCannotBeReadIsToldAndNothingIsKept) {
    // The table is dropped before the dialog is shown, because showing it is what reads the index.
    Database::open(connectionString())->exec(QStringLiteral("DROP TABLE Questions"));
    s->show();
    EXPECT_EQ(f.ui.errors.size(), 1);
    EXPECT_TRUE(s->m_rows.Index.isEmpty());
    // Typing into the emptied dialog must simply find nothing, and the centre stays at the root.
    s->m_wordsEdit->setText(QStringLiteral("физ"));
    EXPECT_EQ(s->m_rows.rowCount(), 0);
    EXPECT_EQ(State.CurrentObjectID, QStringLiteral("1"));
}

// In learning mode with test questions on, the catalogue and the search lead away from the
// centre only through its test, as pointing at a neighbour does.
TEST_F(SearchDialogTest, CatalogueAndSearchPassTheLearningTestFirst) {
    // Both settings are needed for the test to stand in the way of a move, and they are set
    // through the boxes of the settings dialog.
    settingsDialog->m_learningModeBox->setChecked(true);
    settingsDialog->m_testOnMoveBox->setChecked(true);
    bool finish = false;
    // Replaces the running of modal dialogs. The lambda holds finish by reference, so changing the
    // variable later changes how the next test run ends. Rejected is returned in both cases, which
    // shows that the move depends on m_finished and not on the dialog's result.
    f.ui.onModal = [&](QDialog* d) {
        if (d == testRunDialog)
            testRunDialog->m_finished = finish;
        return int(QDialog::Rejected);
    };
    const struct {
        const char* finder;
        std::function<void()> chooseElectronAndGo;
        QDialog* dialog;
    } finders[] = {
        {"search",
         [this] {
             // "Электрон" matches by name and is therefore the first row, the one OK takes without
             // a selection.
             s->show();
             s->m_wordsEdit->setText(QStringLiteral("электрон"));
             s->m_okButton->click();
         },
         searchDialog},
        {"catalogue",
         [] {
             // The catalogue finds objects by their terms, and the shared tree gives "Электрон"
             // none, so one is added here.
             insertTerms(connectionString(), {{QStringLiteral("123"), QStringLiteral("Лептон")}});
             catalogueDialog->show();
             catalogueDialog->m_keywordEdit->setText(QStringLiteral("лептон"));
             catalogueDialog->m_okButton->click();
         },
         catalogueDialog},
    };
    for (const auto& c : finders) {
        SCOPED_TRACE(c.finder);
        // Starts each finder from "Физика" (11), which has a question to be tested on; the first
        // finder has moved the centre away by the time the second begins.
        ASSERT_TRUE(f.shell().LoadTree(QStringLiteral("11")));
        f.ui.shown.clear();
        finish = false;
        c.chooseElectronAndGo();
        // The only dialog run modally is the test, and its title names the object being left, not
        // the one being approached.
        EXPECT_EQ(f.ui.shown, std::vector<QDialog*>{testRunDialog});
        EXPECT_EQ(testRunDialog->m_titleLabel->text(), QStringLiteral("Физика"));
        EXPECT_EQ(State.CurrentObjectID, QStringLiteral("11")) << "an unfinished test keeps it";
        EXPECT_TRUE(c.dialog->isVisible());
        EXPECT_EQ(f.ui.messages, QStringList());

        // The finder is still open after the refusal. The same choice is made again, and now the
        // test counts as finished.
        finish = true;
        c.chooseElectronAndGo();
        // The list was not cleared between the two attempts, so two entries mean one test for each
        // attempt.
        EXPECT_EQ(f.ui.shown.size(), 2u);
        EXPECT_EQ(State.CurrentObjectID, QStringLiteral("123"));
        EXPECT_FALSE(c.dialog->isVisible());
    }
}

} // namespace
