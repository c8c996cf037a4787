// The term editor: browsing, the three operations with a term unique over the profile
// (letter case not counted), its two states, and the state kept over a close.

#include "learning/formeditorterm.h"
#include "store/layout.h"
#include "store/state.h"
#include "tests/learning/termrows.h"
#include "tests/support/shellfixture.h"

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
        insertTerms(f.profile().database(), {{QStringLiteral("12"), QStringLiteral("Кислота")},
                                             {QStringLiteral("13"), QStringLiteral("Атом")},
                                             {QStringLiteral("12"), QStringLiteral("бензол")}});
        f.open();
        ASSERT_TRUE(f.shell().LoadTree(QStringLiteral("12")));
        e = FormEditorTerm;
    }
    void TearDown() override { e->hide(); }
    QString memo() const { return e->EditingTermMemo->toPlainText(); }
    void type(const QString& text) { e->EditingTermMemo->setPlainText(text); }
    QStringList stored() const { return storedTerms(connectionString()); }
    // Browsing: the seven browsing buttons on, "v" and "x" off, the text box read-only.
    void expectBrowsing() const {
        for (QPushButton* b :
             {e->Button1, e->Button2, e->Button3, e->Button4, e->Button5, e->Button6, e->Button7})
            EXPECT_TRUE(b->isEnabled()) << b->text();
        EXPECT_FALSE(e->Button8->isEnabled());
        EXPECT_FALSE(e->Button9->isEnabled());
        EXPECT_TRUE(e->EditingTermMemo->isReadOnly());
    }
    void expectEditing(bool editable) const {
        for (QPushButton* b :
             {e->Button1, e->Button2, e->Button3, e->Button4, e->Button5, e->Button6, e->Button7})
            EXPECT_FALSE(b->isEnabled()) << b->text();
        EXPECT_TRUE(e->Button8->isEnabled());
        EXPECT_TRUE(e->Button9->isEnabled());
        EXPECT_EQ(e->EditingTermMemo->isReadOnly(), !editable);
    }

    ShellFixture f;
    TFormEditorTerm* e = nullptr;
};

TEST_F(TermEditorTest, StepsThroughTheObjectsTermsInTextOrder) {
    e->show();
    EXPECT_EQ(memo(), QStringLiteral("бензол"));
    expectBrowsing();
    const struct {
        QPushButton* TFormEditorTerm::*button;
        const char* shown;
    } steps[] = {
        {&TFormEditorTerm::Button2, "бензол"},  // "<" on the first stays
        {&TFormEditorTerm::Button3, "Кислота"}, // ">"
        {&TFormEditorTerm::Button3, "Кислота"}, // ">" on the last stays
        {&TFormEditorTerm::Button1, "бензол"},  // "|<"
        {&TFormEditorTerm::Button4, "Кислота"}, // ">|"
        {&TFormEditorTerm::Button2, "бензол"},  // "<"
    };
    for (const auto& s : steps) {
        (e->*s.button)->click();
        EXPECT_EQ(memo(), QString::fromUtf8(s.shown)) << (e->*s.button)->text();
        expectBrowsing();
    }
}

TEST_F(TermEditorTest, AddKeepsTermsUniqueOverTheProfileWithoutRegardToCase) {
    e->show();
    const QStringList before = stored();
    const struct {
        const char* typed;
        const char* shown; // afterwards
    } refused[] = {
        {"атом", "бензол"},     // another object's term in other letter case
        {"АТОМ", "бензол"},     //
        {"КИСЛОТА", "Кислота"}, // the object's own term: shown
        {"", "бензол"},         // nothing typed
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed);
        e->Button5->click();
        EXPECT_EQ(memo(), QString());
        expectEditing(true);
        type(QString::fromUtf8(c.typed));
        e->Button8->click();
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(memo(), QString::fromUtf8(c.shown));
        expectEditing(true); // not carried out: the user edits again or cancels
        e->Button9->click();
        expectBrowsing();
    }

    e->Button5->click();
    type(QStringLiteral("Молекула\nвещества"));
    e->Button8->click();
    EXPECT_EQ(stored(), before + QStringList{QStringLiteral("12:Молекула\nвещества")});
    EXPECT_EQ(memo(), QStringLiteral("Молекула\nвещества"));
    expectBrowsing();
    e->Button4->click(); // the new term takes its place in text order
    EXPECT_EQ(memo(), QStringLiteral("Молекула\nвещества"));
    e->Button2->click();
    EXPECT_EQ(memo(), QStringLiteral("Кислота"));
}

TEST_F(TermEditorTest, ChangeIsRefusedForATakenEmptyOrUnchangedText) {
    e->show(); // on "бензол"
    const QStringList before = stored();
    for (const char* typed : {"бензол", "Бензол", "атом", ""}) {
        SCOPED_TRACE(typed);
        e->Button7->click();
        EXPECT_EQ(e->OldTerm, QStringLiteral("бензол"));
        EXPECT_EQ(memo(), QStringLiteral("бензол")); // the text stays for editing
        expectEditing(true);
        type(QString::fromUtf8(typed));
        e->Button8->click();
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(memo(), QStringLiteral("бензол"));
        expectEditing(true);
        e->Button9->click();
    }

    e->Button7->click();
    type(QStringLiteral("Толуол"));
    e->Button8->click();
    EXPECT_EQ(stored(), QStringList({QStringLiteral("12:Кислота"), QStringLiteral("13:Атом"),
                                     QStringLiteral("12:Толуол")}));
    EXPECT_EQ(memo(), QStringLiteral("Толуол"));
    expectBrowsing();
}

TEST_F(TermEditorTest, ChangeOfAVanishedTermWritesNothing) {
    e->show();
    e->Button7->click();
    // The shown term goes behind the editor's back.
    auto db = Database::open(connectionString());
    db->exec(QStringLiteral("DELETE FROM AlphabeticalaIndex WHERE Term = 'бензол'"));
    const QStringList before = stored();
    type(QStringLiteral("Толуол"));
    e->Button8->click();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(memo(), QStringLiteral("Кислота"));
    expectEditing(true);
}

// After two profiles were joined, a term can stand for two objects. The change is the
// current object's: the namesake keeps its term and its object.
TEST_F(TermEditorTest, ChangeLeavesANamesakeOfAnotherObjectAlone) {
    auto db = Database::open(connectionString());
    db->exec(QStringLiteral("DELETE FROM AlphabeticalaIndex"));
    insertTerms(connectionString(), {{QStringLiteral("13"), QStringLiteral("Бензол")},
                                     {QStringLiteral("12"), QStringLiteral("бензол")}});
    e->show();
    ASSERT_EQ(memo(), QStringLiteral("бензол"));
    e->Button7->click();
    type(QStringLiteral("Толуол"));
    e->Button8->click();
    EXPECT_EQ(stored(), QStringList({QStringLiteral("13:Бензол"), QStringLiteral("12:Толуол")}));
    expectBrowsing();
}

TEST_F(TermEditorTest, DeleteRemovesTheShownTermOrNothingAndAlwaysReturnsToBrowsing) {
    e->show();
    e->Button6->click();
    expectEditing(false); // the text box stays read-only
    e->Button8->click();
    EXPECT_EQ(stored(), QStringList({QStringLiteral("12:Кислота"), QStringLiteral("13:Атом")}));
    EXPECT_EQ(memo(), QStringLiteral("Кислота"));
    expectBrowsing();

    e->hide();
    ASSERT_TRUE(f.shell().LoadTree(QStringLiteral("1"))); // an object without terms
    e->show();
    EXPECT_EQ(memo(), QString());
    e->Button6->click();
    e->Button8->click();
    EXPECT_EQ(stored(), QStringList({QStringLiteral("12:Кислота"), QStringLiteral("13:Атом")}));
    EXPECT_EQ(memo(), QString());
    expectBrowsing();
}

TEST_F(TermEditorTest, CancelKeepsTheTextUntilTheNextMove) {
    e->show();
    e->Button5->click();
    type(QStringLiteral("Полутекст"));
    e->Button9->click();
    expectBrowsing();
    EXPECT_EQ(memo(), QStringLiteral("Полутекст"));
    EXPECT_EQ(stored().size(), 3);
    e->Button3->click();
    EXPECT_EQ(memo(), QStringLiteral("Кислота"));
}

TEST_F(TermEditorTest, ClosedWhileEditingOpensAgainEditingOnTheFirstTerm) {
    e->show();
    e->Button3->click();
    e->Button7->click();
    type(QStringLiteral("Кислоты"));
    e->hide();
    EXPECT_FALSE(e->ADOQuery1.active());
    EXPECT_EQ(e->ADOQuery1.connection(), QString()); // the profile's file is not held

    e->show();
    EXPECT_EQ(memo(), QStringLiteral("бензол"));
    expectEditing(true);
    EXPECT_EQ(e->TermEditMode, TFormEditorTerm::ChangeMode);
    EXPECT_EQ(e->OldTerm, QStringLiteral("Кислота"));
}

TEST_F(TermEditorTest, TermRefusedByTheDatabaseLeavesTheRowsAndTheObjectsView) {
    e->show();
    f.shell().ADOTable1.database().exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON AlphabeticalaIndex BEGIN "
                       "SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList before = stored();
    e->Button5->click();
    type(QStringLiteral("Молекула"));
    e->Button8->click();

    ASSERT_EQ(f.ui.errors.size(), 1);
    EXPECT_TRUE(f.ui.errors[0].contains(QStringLiteral("refused"))) << f.ui.errors[0];
    EXPECT_EQ(stored(), before);
    expectEditing(true);
    // The editor still stands on the object's own terms, not on the whole table.
    EXPECT_EQ(e->ADOQuery1.recordCount(), 2);
    e->Button9->click();
    e->Button4->click();
    EXPECT_EQ(memo(), QStringLiteral("Кислота"));
}

TEST_F(TermEditorTest, DialogLooksUsable) {
    e->show();
    const QImage shot = e->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(377, 209));
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Редактор терминов"));
    for (QPushButton* b : {e->Button1, e->Button9})
        EXPECT_EQ(b->size(), QSize(41, 41));
    const QString png = qEnvironmentVariable("ORV_SHOT_DIR");
    if (!png.isEmpty())
        shot.save(png + QStringLiteral("/termeditor.png"));
}

} // namespace
