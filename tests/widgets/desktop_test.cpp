// Message texts reach the user readable, however long the names they carry.

#include "tests/support/fixture.h"
#include "widgets/desktop.h"
#include "widgets/windowhelpers.h"

#include <QAction>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace orv;

TEST(MessageTexts, LongLinesAndManyLinesAreElided) {
    test::UiRecorder ui;
    const QString path =
        QStringLiteral("/home/u/Save/") + QString(10'000'000, u'я') + QStringLiteral("/index.mdb");
    errorBox(QStringLiteral("Не удаётся открыть «%1».\nВторая строка.").arg(path));
    ASSERT_EQ(ui.errors.size(), 1);
    const QStringList lines = ui.errors[0].split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 300);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Не удаётся открыть «/home/u/Save/яя")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("я…я")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("яя/index.mdb».")));
    EXPECT_EQ(lines[1], QStringLiteral("Вторая строка."));

    QStringList many;
    for (int i = 0; i < 1'000'000; ++i)
        many << QString::number(i);
    messageBox(many.join(u'\n'));
    const QStringList shown = ui.messages.value(0).split(u'\n');
    ASSERT_EQ(shown.size(), 30);
    EXPECT_EQ(shown[28], QStringLiteral("28"));
    EXPECT_EQ(shown[29], QStringLiteral("…"));
}

TEST(MessageTexts, ShortTextsAndWholeCharactersStayAsTheyAre) {
    test::UiRecorder ui;
    messageBox(QStringLiteral("Cursor not loaded"));
    messageBox(QString(300, u'x'));
    // A character outside the basic plane is never cut in half.
    QString wide;
    for (int i = 0; i < 400; ++i)
        wide += QStringLiteral("😀");
    messageBox(wide);
    ASSERT_EQ(ui.messages.size(), 3);
    EXPECT_EQ(ui.messages[0], QStringLiteral("Cursor not loaded"));
    EXPECT_EQ(ui.messages[1], QString(300, u'x'));
    EXPECT_TRUE(ui.messages[2].contains(u'…'));
    EXPECT_TRUE(ui.messages[2].isValidUtf16());
}

namespace {

// A stand-in for the desktop's opener on the search path: it notes where it was started and
// with what, then behaves as the script says.
class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = qgetenv("PATH");
        m_home = qgetenv("HOME");
        ASSERT_TRUE(QDir().mkpath(bin()));
        ASSERT_TRUE(QDir().mkpath(home()));
        ASSERT_TRUE(QDir().mkpath(objectFolder()));
        qputenv("PATH", QFile::encodeName(bin()));
        qputenv("HOME", QFile::encodeName(home()));
        m_cwd = QDir::currentPath();
        // The program stands in an object's folder, as it does after every rebuild.
        QDir::setCurrent(objectFolder());
    }
    void TearDown() override {
        QDir::setCurrent(m_cwd);
        qputenv("PATH", m_path);
        qputenv("HOME", m_home);
    }
    QString bin() const { return m_dir.path() + QStringLiteral("/bin"); }
    QString home() const { return m_dir.path() + QStringLiteral("/дом"); }
    QString objectFolder() const { return m_dir.path() + QStringLiteral("/Save/Профиль/12"); }
    QString notes() const { return m_dir.path() + QStringLiteral("/notes"); }
    void opener(const char* behaviour) {
        QFile script(bin() + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray("#!/bin/sh\necho \"$$\" > '") + QFile::encodeName(notes()) +
                     "'\npwd >> '" + QFile::encodeName(notes()) + "'\necho \"$1\" >> '" +
                     QFile::encodeName(notes()) + "'\n" + behaviour + "\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner));
    }
    QStringList noted() const {
        QFile f(notes());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QTemporaryDir m_dir;
    QByteArray m_path, m_home;
    QString m_cwd;
};

TEST_F(DesktopOpenerTest, OpensInTheHomeFolderAndTellsWhatCouldNotBeOpened) {
    const struct {
        const char* what;
        const char* behaviour; // nullptr: no opener on the search path
        bool opened;
        const char* reason; // a part of the message, when nothing opened
    } cases[] = {
        {"no opener", nullptr, false, "xdg-open"},
        {"nothing opens that kind", "exit 3", false, "нет программы, которая открывает"},
        {"the opener's program fails", "exit 4", false, "не смогла его открыть"},
        {"opened", "exit 0", true, nullptr},
        // Without a desktop of its own the opener runs the chosen program and waits for it.
        {"the chosen program runs", "exec /bin/sleep 30", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(bin() + QStringLiteral("/xdg-open"));
        QFile::remove(notes());
        if (c.behaviour)
            opener(c.behaviour);
        test::UiRecorder ui;
        desktopHooks().shellOpen = nullptr; // the real opener

        const bool opened = shellOpen(QStringLiteral("Первый документ.doc"));

        const QString target = objectFolder() + QStringLiteral("/Первый документ.doc");
        EXPECT_EQ(opened, c.opened);
        if (c.reason) {
            ASSERT_EQ(ui.messages.size(), 1);
            EXPECT_TRUE(
                ui.messages[0].startsWith(QStringLiteral("Не удаётся открыть «%1»").arg(target)))
                << ui.messages[0];
            EXPECT_TRUE(ui.messages[0].contains(QString::fromUtf8(c.reason))) << ui.messages[0];
        } else {
            EXPECT_EQ(ui.messages, QStringList());
        }
        if (!c.behaviour)
            continue;
        const QStringList seen = noted();
        ASSERT_EQ(seen.size(), 3);
        // Started in the home folder, so it holds no folder of the profile; given the whole
        // name, since the name is not taken against the home folder.
        EXPECT_EQ(seen[1], home());
        EXPECT_EQ(seen[2], target);
        if (c.opened && std::strcmp(c.behaviour, "exit 0") != 0)
            ::kill(pid_t(seen[0].toInt()), SIGKILL);
    }
}

} // namespace

namespace {

// Qt's own texts, as the colour dialog and the context menu of a text field show them.
TEST(QtTexts, AreRussianOnceTheTranslationIsLoaded) {
    QTranslator* translator = loadQtRussianTexts();
    ASSERT_NE(translator, nullptr) << "qtbase_ru.qm of qt6-translations-l10n";
    const std::unique_ptr<QTranslator> unload(translator);

    QLineEdit field;
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList items;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            items << a->text().section(u'\t', 0, 0); // without its shortcut
    ASSERT_FALSE(items.isEmpty());
    for (const QString& item : items)
        EXPECT_FALSE(item.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << item;

    QColorDialog colours;
    colours.setOptions(QColorDialog::DontUseNativeDialog);
    QStringList texts;
    for (const QLabel* l : colours.findChildren<QLabel*>())
        texts << l->text();
    for (const QPushButton* b : colours.findChildren<QPushButton*>())
        texts << b->text();
    EXPECT_TRUE(texts.contains(QCoreApplication::translate("QColorDialog", "&Basic colors")));
    EXPECT_FALSE(texts.contains(QStringLiteral("&Basic colors")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Cancel")));
}

} // namespace

namespace {

// A minimised modal dialog comes back by itself while it is watched, and only then.
TEST(KeepShown, AModalDialogDoesNotStayMinimised) {
    for (const bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "not watched");
        QDialog dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        std::optional<KeepShown> kept;
        if (watched)
            kept.emplace(&dialog);
        dialog.setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.isMinimized(), !watched);
        EXPECT_TRUE(dialog.isVisible());
    }
}

} // namespace
