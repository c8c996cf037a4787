// Every label, box and tooltip that shows a name the user typed (or a profile brought in)
// shows it as typed: a name that looks like markup is never taken as markup, so it can
// neither change the look nor make a label load a file.

#include "editing/deletebranchdialog.h"
#include "editing/movebranchdialog.h"
#include "editing/swapbranchesdialog.h"
#include "learning/testrun.h"
#include "settings/settingsdialog.h"
#include "shell/fractal.h"
#include "shell/navigation.h"
#include "shell/view.h"
#include "store/database.h"
#include "store/names.h"
#include "tests/support/shellfixture.h"
#include "widgets/desktop.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

const char* const names[] = {
    "<b>x</b>",
    "<img src=/dev/zero>",
    "<img src=\"http://example.org/x.png\">",
    "<i>курсив</i> &amp; <br>",
    "<a href=\"http://example.org\">ссылка</a>",
    "&lt;тег&gt;",
};

// What shows the text: its format and what it shows, and a tooltip when it has one.
struct Shown {
    Qt::TextFormat format;
    QString text;
    QString toolTip;
};

// The plain text a tooltip shows.
QString tooltipText(const QString& tip) {
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

class PlainText : public ::testing::Test {
protected:
    // The centre object named name; the shell starts its test as a move in learning mode does.
    Shown testTitle(const QString& name) {
        DataSet& table = f.shell().m_objects; // it stands on the centre's row
        table.edit();
        table.setField(QStringLiteral("ObjectName"), name);
        table.post();
        settingsDialog->m_learningModeBox->setChecked(true);
        settingsDialog->m_testOnMoveBox->setChecked(true);
        Shown shown;
        f.ui.onModal = [&](QDialog* d) {
            d->show();
            QLabel* title = testRunDialog->m_titleLabel;
            title->grab(); // drawn as a user sees it: nothing is loaded
            shown = {title->textFormat(), title->text(), tooltipText(title->toolTip())};
            d->hide();
            return int(QDialog::Rejected);
        };
        const QPointF p = neighbourPosition(0);
        f.shell().onMouseMove(roundHalfEven(p.x() * View.ScaleX),
                              roundHalfEven(p.y() * View.ScaleY));
        f.ui.onModal = {};
        return shown;
    }
    static Shown question(QLabel* label, const QString& name) {
        label->setText(name);
        label->grab();
        return {label->textFormat(), label->text(), {}};
    }
    static Shown box(BoxKind kind, const QString& name) {
        const auto b = makeBox(kind, name);
        return {b->textFormat(), b->text(), {}};
    }

    ShellFixture f;
};

TEST_F(PlainText, NamesThatLookLikeMarkupAreShownAsTyped) {
    f.profile().addChild(QStringLiteral("1"), 1, QStringLiteral("Сосед")); // a move's target
    // A question on the centre: the test stays unfinished and the view where it is.
    Database::open(f.profile().database())
        ->exec(QStringLiteral("INSERT INTO Questions (ObjectID, NumberOfTheQuestion, Question_F, "
                              "NumberOfTheCorrectAnswer_F, NumberOfTheCorrectAnswer_S) VALUES "
                              "('1', 1, 'Вопрос?', 1, 1)"));
    f.open();
    const struct {
        const char* where;
        std::function<Shown(const QString&)> show;
        bool toolTip;
    } places[] = {
        {"the title of the test", [this](const QString& n) { return testTitle(n); }, true},
        {"the question of deleting a branch",
         [](const QString& n) { return question(deleteBranchDialog->m_question, n); }, false},
        {"the question of moving a branch",
         [](const QString& n) { return question(moveBranchDialog->m_question, n); }, false},
        {"the question of swapping branches",
         [](const QString& n) { return question(swapBranchesDialog->m_question, n); }, false},
        {"a message box", [](const QString& n) { return box(BoxKind::Message, n); }, false},
        {"an error box", [](const QString& n) { return box(BoxKind::Error, n); }, false},
        {"a question box", [](const QString& n) { return box(BoxKind::Question, n); }, false},
    };
    for (const auto& place : places) {
        for (const char* typed : names) {
            const QString name = QString::fromUtf8(typed);
            SCOPED_TRACE(std::string(place.where) + ": " + typed);
            const Shown shown = place.show(name);
            EXPECT_EQ(shown.format, Qt::PlainText);
            EXPECT_EQ(shown.text, name);
            if (place.toolTip) {
                EXPECT_EQ(shown.toolTip, name);
            }
        }
    }
    EXPECT_EQ(f.ui.errors, QStringList());
}

// A name too long for a branch question is cut there and shown whole in its tooltip, as
// typed; a name of megabytes is cut to what a name can be before it is measured at all.
TEST_F(PlainText, NamesCutFromABranchQuestionAreWholeInItsTooltip) {
    f.profile().addChild(QStringLiteral("1"), 1, QStringLiteral("Ветка"));
    f.open();
    ASSERT_TRUE(f.shell().LoadTree(QStringLiteral("11")));
    const auto deleteQuestionFor = [this](const QString& name) {
        DataSet& table = f.shell().m_objects; // on the centre's row
        table.edit();
        table.setField(QStringLiteral("ObjectName"), name);
        table.post();
        deleteBranchDialog->show();
        const QString tip = tooltipText(deleteBranchDialog->m_question->toolTip());
        deleteBranchDialog->hide();
        return tip;
    };
    const QString padding(60, u'ш');
    for (const char* typed : names) {
        const QString name = QString::fromUtf8(typed) + padding;
        SCOPED_TRACE(typed);
        EXPECT_EQ(deleteQuestionFor(name), name);
        EXPECT_EQ(deleteBranchDialog->m_question->textFormat(), Qt::PlainText);
    }

    QElapsedTimer clock;
    clock.start();
    const QString tip = deleteQuestionFor(QString(10'000'000, u'ж'));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(tip, QString(ObjectNameLimit - 1, u'ж') + u'…');
    EXPECT_EQ(f.ui.errors, QStringList());
}

} // namespace
