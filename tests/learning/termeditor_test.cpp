// The term editor: browsing, the three operations with a term unique over the profile
// (letter case not counted), its two states, and the state kept over a close.

#include "learning/termeditor.h"
#include "session/programstate.h"
#include "store/layout.h"
#include "store/names.h"
#include "tests/learning/termrows.h"
#include "tests/support/shellfixture.h"

#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// Root "1" with "12" (Химия) and "13" (Физика); the editor shows the terms of "12".
class TermEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.profile().addChild(QStringLiteral("1"), 2, QStringLiteral("Химия"));
        f.profile().addChild(QStringLiteral("1"), 3, QStringLiteral("Физика"));
        // The rows are deliberately not in text order. By character code the capital "К" comes
        // before the small "б", so only an order that ignores letter case puts "бензол" first, as
        // the tests expect.
        insertTerms(f.profile().database(), {{QStringLiteral("12"), QStringLiteral("Кислота")},
                                             {QStringLiteral("13"), QStringLiteral("Атом")},
                                             {QStringLiteral("12"), QStringLiteral("бензол")}});
        f.open();
        // The editor works on the terms of the current object, so "12" has to be the centre before
        // the editor is shown.
        ASSERT_TRUE(f.shell().LoadTree(QStringLiteral("12")));
        e = termEditorDialog;
    }
    // A test may end in either state, so the editor is closed here while the shell still exists.
    void TearDown() override { e->hide(); }
    QString memo() const { return e->m_termEdit->toPlainText(); }
    // Replaces the whole text at once, without key events. This also works on a read-only box, so
    // the state has to be checked separately.
    void type(const QString& text) { e->m_termEdit->setPlainText(text); }
    // Gives all terms of the profile as "object:term" in the order of their rows, not in the
    // editor's order. A changed term keeps its place, and an added one comes last.
    QStringList stored() const { return storedTerms(connectionString()); }
    // Browsing: the seven browsing buttons on, "v" and "x" off, the text box read-only.
    void expectBrowsing() const {
        for (QPushButton* b : {e->m_firstButton, e->m_priorButton, e->m_nextButton, e->m_lastButton,
                               e->m_addButton, e->m_deleteButton, e->m_changeButton})
            EXPECT_TRUE(b->isEnabled()) << b->text();
        EXPECT_FALSE(e->m_confirmButton->isEnabled());
        EXPECT_FALSE(e->m_cancelButton->isEnabled());
        EXPECT_TRUE(e->m_termEdit->isReadOnly());
    }
    // The opposite state of the buttons. The flag separates adding and changing, where text can be
    // typed, from deleting, where the box only shows what is about to go.
    void expectEditing(bool editable) const {
        for (QPushButton* b : {e->m_firstButton, e->m_priorButton, e->m_nextButton, e->m_lastButton,
                               e->m_addButton, e->m_deleteButton, e->m_changeButton})
            EXPECT_FALSE(b->isEnabled()) << b->text();
        EXPECT_TRUE(e->m_confirmButton->isEnabled());
        EXPECT_TRUE(e->m_cancelButton->isEnabled());
        EXPECT_EQ(e->m_termEdit->isReadOnly(), !editable);
    }

    ShellFixture f;
    TermEditorDialog* e = nullptr;
};

TEST_F(TermEditorTest, StepsThroughTheObjectsTermsInTextOrder) {
    e->show();
    EXPECT_EQ(memo(), QStringLiteral("бензол"));
    expectBrowsing();
    // The buttons are given as pointers to members, so the table needs no dialog. Each step goes
    // on from where the previous one stopped, so the order of the lines matters.
    const struct {
        QPushButton* TermEditorDialog::*button;
        const char* shown;
    } steps[] = {
        {&TermEditorDialog::m_priorButton, "бензол"}, // "<" on the first stays
        {&TermEditorDialog::m_nextButton, "Кислота"}, // ">"
        {&TermEditorDialog::m_nextButton, "Кислота"}, // ">" on the last stays
        {&TermEditorDialog::m_firstButton, "бензол"}, // "|<"
        {&TermEditorDialog::m_lastButton, "Кислота"}, // ">|"
        {&TermEditorDialog::m_priorButton, "бензол"}, // "<"
    };
    for (const auto& s : steps) {
        (e->*s.button)->click();
        EXPECT_EQ(memo(), QString::fromUtf8(s.shown)) << (e->*s.button)->text();
        expectBrowsing();
    }
}

// A term is stored as one line without surrounding spaces. A refusal says why, naming the
// term that is already there and its object, and the text stays as typed to be mended.
TEST_F(TermEditorTest, AddStoresTheTermTrimmedAndTellsWhyItRefuses) {
    e->show();
    // One copy serves all refusals, since none of them may write anything.
    const QStringList before = stored();
    const QString physics = QStringLiteral("Термин «Атом» уже есть у объекта «Физика».");
    const QString empty = QStringLiteral("Термин пуст: введите его текст.");
    // The messages quote the term as it is stored, "Атом", and not as it was typed, so the user
    // sees which entry is in the way.
    const struct {
        const char* what;
        const char* typed;
        QString message;
    } refused[] = {
        {"another object's term in other letter case", "атом", physics},
        {"the same in capitals", "АТОМ", physics},
        {"spaces and a line break around it make no other term", " атом\n", physics},
        {"the object's own term", "КИСЛОТА",
         QStringLiteral("Термин «Кислота» уже есть у этого объекта.")},
        {"nothing typed", "", empty},
        {"only spaces and line breaks", "  \n\t ", empty},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        e->m_addButton->click();
        // Adding starts with an empty box, whatever term was shown before.
        EXPECT_EQ(memo(), QString());
        expectEditing(true);
        type(QString::fromUtf8(c.typed));
        // Cleared just before confirming, so that the comparison sees this refusal's message
        // alone.
        f.ui.messages.clear();
        e->m_confirmButton->click();
        EXPECT_EQ(f.ui.messages, QStringList{c.message});
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(memo(), QString::fromUtf8(c.typed)) << "the box keeps what was typed";
        expectEditing(true); // not carried out: the user edits again or cancels
        // After a refusal the editor is still editing and its add button is off; the next case can
        // begin only after a cancel.
        e->m_cancelButton->click();
        expectBrowsing();
    }

    // Each run of white space becomes one space and the ends are cut: "  Ион   натрия \n" is
    // stored as "Ион натрия".
    const struct {
        const char* what;
        const char* typed;
        const char* stored;
    } added[] = {
        {"a line break inside is a space", "Молекула\nвещества", "Молекула вещества"},
        {"spaces around are dropped, inside one is kept", "  Ион   натрия \n", "Ион натрия"},
    };
    // The list grows with each case, because the terms added earlier stay in the profile.
    QStringList expected = before;
    for (const auto& c : added) {
        SCOPED_TRACE(c.what);
        e->m_addButton->click();
        type(QString::fromUtf8(c.typed));
        f.ui.messages.clear();
        e->m_confirmButton->click();
        EXPECT_EQ(f.ui.messages, QStringList());
        expected << QStringLiteral("12:") + QString::fromUtf8(c.stored);
        EXPECT_EQ(stored(), expected);
        // After success the box shows the stored form, whereas after a refusal it keeps the typed
        // one.
        EXPECT_EQ(memo(), QString::fromUtf8(c.stored));
        expectBrowsing();
    }
    // The order is now "бензол", "Ион натрия", "Кислота", "Молекула вещества": the term added last
    // is not the last one, and one step back from the end is "Кислота".
    e->m_lastButton->click(); // the new terms take their places in text order
    EXPECT_EQ(memo(), QStringLiteral("Молекула вещества"));
    e->m_priorButton->click();
    EXPECT_EQ(memo(), QStringLiteral("Кислота"));
}

TEST_F(TermEditorTest, TermsAreTypedNoLongerThanTheLimit) {
    e->show();
    e->m_addButton->click();
    // The box itself cuts the text to the limit, so the user sees what will be stored before
    // confirming.
    type(QString(TermLimit + 50, u'ф'));
    EXPECT_EQ(memo(), QString(TermLimit, u'ф'));
    e->m_confirmButton->click();
    EXPECT_EQ(stored().last(), QStringLiteral("12:") + QString(TermLimit, u'ф'));
}

TEST_F(TermEditorTest, ChangeTellsWhyItRefusesAndLetterCaseAloneIsAChange) {
    e->show(); // on "бензол"
    const QStringList before = stored();
    const struct {
        const char* what;
        const char* typed;
        QString message;
    } refused[] = {
        {"another object's term", "атом",
         QStringLiteral("Термин «Атом» уже есть у объекта «Физика».")},
        {"the object's other term", " кислота ",
         QStringLiteral("Термин «Кислота» уже есть у этого объекта.")},
        {"nothing typed", "", QStringLiteral("Термин пуст: введите его текст.")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        // Starting a change records the shown term in m_oldTerm. From then on the box may hold
        // anything, and the record still tells which term is to be replaced.
        e->m_changeButton->click();
        EXPECT_EQ(e->m_oldTerm, QStringLiteral("бензол"));
        EXPECT_EQ(memo(), QStringLiteral("бензол")); // the text stays for editing
        expectEditing(true);
        type(QString::fromUtf8(c.typed));
        f.ui.messages.clear();
        e->m_confirmButton->click();
        EXPECT_EQ(f.ui.messages, QStringList{c.message});
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(memo(), QString::fromUtf8(c.typed));
        expectEditing(true);
        e->m_cancelButton->click();
        // Cancelling leaves the refused text in the box; moving to the first term brings "бензол"
        // back, which the next case expects.
        e->m_firstButton->click();
    }

    // These cases build on one another: the second changes what the first left, and the third
    // replaces "Бензол" with "Толуол". The row stays third throughout, so the term is changed in
    // place and not deleted and added again. A term's own row does not count as a duplicate, or a
    // change of letter case alone would be refused.
    const struct {
        const char* what;
        const char* typed;
        QStringList stored;
    } done[] = {
        {"the same text changes nothing", "бензол ", before},
        {"letter case alone is a change",
         "Бензол",
         {QStringLiteral("12:Кислота"), QStringLiteral("13:Атом"), QStringLiteral("12:Бензол")}},
        {"a new text",
         "Толуол\n",
         {QStringLiteral("12:Кислота"), QStringLiteral("13:Атом"), QStringLiteral("12:Толуол")}},
    };
    for (const auto& c : done) {
        SCOPED_TRACE(c.what);
        // In each pass the term to be changed sorts before "Кислота", so the first button lands on
        // it.
        e->m_firstButton->click();
        e->m_changeButton->click();
        type(QString::fromUtf8(c.typed));
        f.ui.messages.clear();
        e->m_confirmButton->click();
        EXPECT_EQ(f.ui.messages, QStringList());
        EXPECT_EQ(stored(), c.stored);
        // mid(3) drops the three characters of "12:" and leaves the term.
        EXPECT_EQ(memo(), c.stored.last().mid(3));
        expectBrowsing();
    }
}

TEST_F(TermEditorTest, ChangeOfAVanishedTermWritesNothingAndSaysSo) {
    e->show();
    e->m_changeButton->click();
    // The shown term goes behind the editor's back.
    auto db = Database::open(connectionString());
    // Deletes the row through another handle after the change has begun, so the editor still shows
    // and remembers a term that is gone.
    db->exec(QStringLiteral("DELETE FROM AlphabeticalaIndex WHERE Term = 'бензол'"));
    const QStringList before = stored();
    type(QStringLiteral("Толуол"));
    e->m_confirmButton->click();
    EXPECT_EQ(f.ui.messages,
              QStringList{QStringLiteral("Термина «бензол» у этого объекта больше нет.")});
    // The new text must not be added as a term of its own when there is no old one to replace.
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(memo(), QStringLiteral("Толуол"));
    expectEditing(true);
}

// After two profiles were joined, a term can stand for two objects. The change is the
// current object's: the namesake keeps its term and its object.
TEST_F(TermEditorTest, ChangeLeavesANamesakeOfAnotherObjectAlone) {
    auto db = Database::open(connectionString());
    // The pair is written directly to the table, because the editor itself would refuse the second
    // term. The namesake's row comes first, so a change that looked for the term alone, ignoring
    // letter case, would meet the wrong object's row first.
    db->exec(QStringLiteral("DELETE FROM AlphabeticalaIndex"));
    insertTerms(connectionString(), {{QStringLiteral("13"), QStringLiteral("Бензол")},
                                     {QStringLiteral("12"), QStringLiteral("бензол")}});
    e->show();
    ASSERT_EQ(memo(), QStringLiteral("бензол"));
    e->m_changeButton->click();
    type(QStringLiteral("Толуол"));
    e->m_confirmButton->click();
    EXPECT_EQ(stored(), QStringList({QStringLiteral("13:Бензол"), QStringLiteral("12:Толуол")}));
    expectBrowsing();
}

TEST_F(TermEditorTest, DeleteRemovesTheShownTermOrNothingAndAlwaysReturnsToBrowsing) {
    e->show();
    // This only announces the deletion; the row goes when it is confirmed.
    e->m_deleteButton->click();
    expectEditing(false); // the text box stays read-only
    e->m_confirmButton->click();
    EXPECT_EQ(stored(), QStringList({QStringLiteral("12:Кислота"), QStringLiteral("13:Атом")}));
    // With the first term gone, the editor moves to the one that remains.
    EXPECT_EQ(memo(), QStringLiteral("Кислота"));
    expectBrowsing();

    // The editor takes up the object's terms when shown, so it is closed while the centre changes.
    e->hide();
    ASSERT_TRUE(f.shell().LoadTree(QStringLiteral("1"))); // an object without terms
    e->show();
    EXPECT_EQ(memo(), QString());
    // With no term shown, confirming a deletion removes nothing, and the other objects' terms stay
    // as they were.
    e->m_deleteButton->click();
    e->m_confirmButton->click();
    EXPECT_EQ(stored(), QStringList({QStringLiteral("12:Кислота"), QStringLiteral("13:Атом")}));
    EXPECT_EQ(memo(), QString());
    expectBrowsing();
}

TEST_F(TermEditorTest, CancelKeepsTheTextUntilTheNextMove) {
    e->show();
    e->m_addButton->click();
    type(QStringLiteral("Полутекст"));
    e->m_cancelButton->click();
    expectBrowsing();
    EXPECT_EQ(memo(), QStringLiteral("Полутекст"));
    EXPECT_EQ(stored().size(), 3);
    // Cancelling did not move the position, which is still on "бензол", so the next term is
    // "Кислота" and the abandoned text is replaced.
    e->m_nextButton->click();
    EXPECT_EQ(memo(), QStringLiteral("Кислота"));
}

TEST_F(TermEditorTest, ClosedWhileEditingOpensAgainEditingOnTheFirstTerm) {
    e->show();
    e->m_nextButton->click();
    e->m_changeButton->click();
    type(QStringLiteral("Кислоты"));
    // Closing releases the query and its connection but keeps the mode and the remembered term.
    e->hide();
    EXPECT_FALSE(e->m_terms.active());
    EXPECT_EQ(e->m_terms.connection(), QString()); // the profile's file is not held

    e->show();
    // The position returns to the first term and the text typed before closing is gone, while the
    // change still refers to "Кислота". The shown term and m_oldTerm therefore differ here.
    EXPECT_EQ(memo(), QStringLiteral("бензол"));
    expectEditing(true);
    EXPECT_EQ(e->m_editMode, TermEditorDialog::ChangeMode);
    EXPECT_EQ(e->m_oldTerm, QStringLiteral("Кислота"));
}

TEST_F(TermEditorTest, TermRefusedByTheDatabaseLeavesTheRowsAndTheObjectsView) {
    e->show();
    // The trigger makes the database itself refuse the insertion. "Молекула" passes the editor's
    // own checks, so the failure comes at the write and not earlier.
    f.shell().m_objects.database().exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON AlphabeticalaIndex BEGIN "
                       "SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList before = stored();
    e->m_addButton->click();
    type(QStringLiteral("Молекула"));
    e->m_confirmButton->click();

    // A failure of the database is reported as an error, apart from the messages used for refused
    // terms.
    ASSERT_EQ(f.ui.errors.size(), 1);
    EXPECT_TRUE(f.ui.errors[0].contains(QStringLiteral("refused"))) << f.ui.errors[0];
    EXPECT_EQ(stored(), before);
    expectEditing(true);
    // The editor still stands on the object's own terms, not on the whole table.
    EXPECT_EQ(e->m_terms.recordCount(), 2);
    // After the failed write the editor must still be usable: cancelling leads back to browsing,
    // and the moves work on the object's terms.
    e->m_cancelButton->click();
    e->m_lastButton->click();
    EXPECT_EQ(memo(), QStringLiteral("Кислота"));
}

TEST_F(TermEditorTest, DialogLooksUsable) {
    e->show();
    const QImage shot = e->grab().toImage();
    // The picture's size is counted in device pixels, so these numbers hold at a scale of 1.
    EXPECT_EQ(shot.size(), QSize(377, 209));
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Редактор терминов"));
    // Each of the nine buttons says what it does, and its caption fits inside its margins.
    QSet<QString> hints;
    for (QPushButton* b :
         {e->m_firstButton, e->m_priorButton, e->m_nextButton, e->m_lastButton, e->m_addButton,
          e->m_deleteButton, e->m_changeButton, e->m_confirmButton, e->m_cancelButton}) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_EQ(b->size(), QSize(41, 41));
        EXPECT_FALSE(b->toolTip().isEmpty());
        hints.insert(b->toolTip());
        // Carries the button's font, rectangle and state to the style, which needs them to work
        // out the contents area. What remains after subtracting the margin is the width the
        // caption may take.
        QStyleOptionButton option;
        option.initFrom(b);
        const int inside =
            b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b).width() -
            b->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, b);
        EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), inside);
        // pixelSize() is -1 for a font set in points, so this also requires the size to be given
        // in pixels.
        EXPECT_GE(b->font().pixelSize(), 24) << "still large";
    }
    // A set keeps equal texts once, so nine entries mean that no two buttons share a hint.
    EXPECT_EQ(hints.size(), 9);
    const QString png = qEnvironmentVariable("ORV_SHOT_DIR");
    if (!png.isEmpty())
        shot.save(png + QStringLiteral("/termeditor.png"));
}

} // namespace
