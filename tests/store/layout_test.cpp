#include "platform/errors.h"
#include "session/programstate.h"
#include "store/layout.h"
#include "tests/support/qtprint.h"

#include <functional>
#include <gtest/gtest.h>

using namespace orv;

TEST(Layout, PathsOfTheStore) {
    resetProgramState();
    State.ProgramFolder = QStringLiteral("/opt/orvanta");
    State.ProfileName = QStringLiteral("Физика");
    State.DatabasePath = databasePathOf(State.ProfileName);
    EXPECT_EQ(objectFolder(QStringLiteral("13")), QStringLiteral("/opt/orvanta/Save/Физика/13"));
    EXPECT_EQ(pictogramFile(objectFolder(QStringLiteral("13")), 2),
              QStringLiteral("/opt/orvanta/Save/Физика/13/Qel_Data_file/navigator2.jpg"));
    EXPECT_EQ(connectionString(), QStringLiteral("/opt/orvanta/Save/Физика/index.mdb"));
    EXPECT_EQ(dataFile(QStringLiteral("Autorun.dat")),
              QStringLiteral("/opt/orvanta/Data/Autorun.dat"));
    resetProgramState();
}

// A name that is not one folder name would make the path the Save folder, the profile
// folder or a folder beside them; every path built from such a name is refused.
TEST(Layout, NameThatIsNotOneFolderIsRefused) {
    resetProgramState();
    State.ProgramFolder = QStringLiteral("/opt/orvanta");
    State.ProfileName = QStringLiteral("Физика");
    const struct {
        const char* what;
        std::function<QString(const QString&)> build;
        const char* parent; // the folder the message names
    } builders[] = {
        {"profileFolderOf", [](const QString& n) { return profileFolderOf(n); },
         "/opt/orvanta/Save"},
        {"databasePathOf", [](const QString& n) { return databasePathOf(n); }, "/opt/orvanta/Save"},
        {"connectionStringOf", [](const QString& n) { return connectionStringOf(n); },
         "/opt/orvanta/Save"},
        {"objectFolderIn",
         [](const QString& n) {
             return objectFolderIn(QStringLiteral("/opt/orvanta/Save/Химия"), n);
         },
         "/opt/orvanta/Save/Химия"},
        {"objectFolder", [](const QString& n) { return objectFolder(n); },
         "/opt/orvanta/Save/Физика"},
    };
    const QString bad[] = {QString(),
                           QStringLiteral("."),
                           QStringLiteral(".."),
                           QStringLiteral("/"),
                           QStringLiteral("a/b"),
                           QStringLiteral("../Химия"),
                           QStringLiteral("13") + QChar(0) + QStringLiteral("/..")};
    for (const auto& b : builders) {
        for (const QString& name : bad) {
            try {
                const QString path = b.build(name);
                ADD_FAILURE() << b.what << " accepted \"" << name << "\" as " << path;
            } catch (const FileError& e) {
                EXPECT_TRUE(e.message().contains(u'«' + QString::fromUtf8(b.parent) + u'»'))
                    << e.message();
            }
        }
        // Dots and underscores inside a name are a name like any other.
        for (const char* good : {"..a", "a.", "_13", " "})
            EXPECT_NO_THROW(b.build(QString::fromUtf8(good))) << b.what << " " << good;
    }

    // Without an open profile there is no object folder at all.
    State.ProfileName.clear();
    EXPECT_THROW(objectFolder(RootObjectID), FileError);
    EXPECT_THROW(profileFolder(), FileError);
    resetProgramState();
}
