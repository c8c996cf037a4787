// A profile exported, removed and imported is the same, file for file and row for row, in both
// kinds of archive and while its database is open; an import refuses a taken name and every
// hostile archive with nothing written outside, and a killed import leaves the whole profile
// or none under its name.

#include "platform/errors.h"
#include "platform/filereader.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "store/branches.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/folders.h"
#include "store/journal.h"
#include "store/layout.h"
#include "store/profilearchive.h"
#include "store/profiles.h"
#include "store/recyclebin.h"
#include "tests/support/killed.h"
#include "tests/support/profilecontent.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// Lists hidden and system entries too, so that a half-built folder or a stray link left in the
// Save folder shows up in the comparisons.
QStringList saveEntries() {
    return QDir(saveFolder())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A failed ASSERT leaves only this helper: the test is marked as failed, but the caller goes on.
// The data is complete on disk once f is destroyed at the end.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// The tagged tree with a deleted branch in the recycle bin, a nested folder with Russian
// names, an empty folder, a hidden file, every byte value and a file of several read chunks.
void fillProfile(ProfileBuilder& profile) {
    buildBranchTree(profile);
    profile.release();
    {
        DataSet main;
        main.setConnection(connectionStringOf(QStringLiteral("Архив")));
        main.openTable();
        // Puts the branch of "13" into the recycle bin, so the round trip has bin content to
        // carry; that test asserts that the bin is not empty before it starts.
        ExecutePlan(main, PlanBinBranch(main, profile.folder(), QStringLiteral("13")));
    }
    const QString one = objectFolderIn(profile.folder(), QStringLiteral("12"));
    // No file inside would bring the last folder back, so it survives only if the archive records
    // folders themselves.
    QDir().mkpath(one + QStringLiteral("/Конспекты/пустая"));
    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every.append(char(b));
    writeBytes(one + QStringLiteral("/Конспекты/все байты.bin"), every);
    writeBytes(one + QStringLiteral("/.скрытый"), "hidden");
    // 3 MiB and 17 bytes is 3145745, not a multiple of 512, so the last block is a partial one.
    // The loop fills every byte, which is why the array may start uninitialized.
    QByteArray large(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    // The fixed seed gives the same bytes in each run, and random bytes hardly compress, so the
    // archive stays large as well.
    QRandomGenerator random(21);
    for (char& c : large)
        c = char(random.bounded(256));
    writeBytes(one + QStringLiteral("/большой.dat"), large);
}

// Gives each test a filled profile in a temporary program folder, with a separate folder for
// archives. Members are destroyed in reverse order, so the profile builder goes before the program
// folder it works in.
class ProfileArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        State.ProfileName = Name;
        State.DatabasePath = databasePathOf(Name);
        profile = std::make_unique<ProfileBuilder>(Name);
        fillProfile(*profile);
        outside = joinPath(program.path(), QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkpath(outside));
    }
    // The ending chooses the kind of archive. The file name differs from the profile's name, so an
    // import that returns "Архив" must have taken it from the content and not from the file.
    QString archiveIn(const QString& ending) const {
        return joinPath(outside, QStringLiteral("профиль") + ending);
    }

    const QString Name = QStringLiteral("Архив");
    TempProgramFolder program;
    std::unique_ptr<ProfileBuilder> profile;
    QString outside; // where the archives lie, and where no import may write
};

class RoundTripTest : public ProfileArchiveTest,
                      public ::testing::WithParamInterface<const char*> {};

TEST_P(RoundTripTest, GivesTheSameProfileBack) {
    const QString archive = archiveIn(QString::fromLatin1(GetParam()));
    // Taken before the export, so the comparisons also show that neither exporting nor the refused
    // second import changed the profile.
    const ProfileContent before = contentOf(profileFolderOf(Name));
    ASSERT_FALSE(before.bin.isEmpty());
    // Starting at -1 lets a first report of 0 pass. Progress may repeat a value but must not go
    // back, and the last report must have done equal to total.
    qint64 lastDone = -1, lastTotal = -1;
    {
        // Open as the navigator holds it: the backup copies it all the same.
        DataSet open;
        open.setConnection(connectionStringOf(Name));
        open.openTable();
        const ExportResult result = ExportProfile(Name, archive, [&](qint64 done, qint64 total) {
            EXPECT_GE(done, lastDone);
            lastDone = done;
            lastTotal = total;
        });
        EXPECT_EQ(result.leftOut, QStringList());
    }
    EXPECT_EQ(lastDone, lastTotal);
    // The random file alone is 17 bytes over 3 MiB, so the total has to count its data.
    EXPECT_GT(lastTotal, 3 * 1024 * 1024);
    // Only the finished archive may lie here; a temporary file left by the export would be a
    // second entry.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden),
              QStringList({QFileInfo(archive).fileName()}));

    // The import refuses a name that exists, so the profile has to go first; this also makes sure
    // the content compared below came from the archive.
    DeleteDirectory(profileFolderOf(Name));
    EXPECT_EQ(ImportProfile(archive), Name);
    EXPECT_EQ(contentOf(profileFolderOf(Name)), before);
    EXPECT_EQ(saveEntries(), QStringList({Name}));
    // Importing it again is refused: the name is taken.
    try {
        ImportProfile(archive);
        ADD_FAILURE() << "imported twice";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Профиль «Архив» уже существует")))
            << e.message();
    }
    EXPECT_EQ(contentOf(profileFolderOf(Name)), before);
    EXPECT_EQ(saveEntries(), QStringList({Name}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RoundTripTest, ::testing::Values(".tar.zst", ".zip"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // endings with their dots cannot serve as names.
                             return std::string(info.index == 0 ? "TarZst" : "Zip");
                         });

TEST_F(ProfileArchiveTest, ExportLeavesLinksOutAndRefusesWhatItCannotWrite) {
    const QString one = objectFolderIn(profileFolderOf(Name), QStringLiteral("12"));
    // The link leads out of the profile. The export does not follow it but reports it in leftOut,
    // by its path from the profile folder.
    ASSERT_TRUE(QFile::link(outside, one + QStringLiteral("/наружу")));
    const ExportResult result = ExportProfile(Name, archiveIn(QStringLiteral(".zip")));
    EXPECT_EQ(result.leftOut, QStringList({QStringLiteral("12/наружу")}));

    const struct {
        const char* what;
        QString archive;
        const char* reason;
    } refused[] = {
        {"an unknown ending", archiveIn(QStringLiteral(".rar")), ".tar.zst"},
        {"inside the profile itself", joinPath(one, QStringLiteral("копия.zip")),
         "в папку самого профиля"},
    };
    for (const auto& c : refused) {
        // The listing is taken before the try and compared after it, so a refusal that leaves even
        // an empty or temporary file behind fails the test.
        const QStringList entries = QDir(QFileInfo(c.archive).absolutePath())
                                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        try {
            ExportProfile(Name, c.archive);
            ADD_FAILURE() << c.what;
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message();
        }
        EXPECT_EQ(QDir(QFileInfo(c.archive).absolutePath())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System),
                  entries)
            << c.what;
    }
}

TEST_F(ProfileArchiveTest, ExportOfAProfileWithAChangeLeftHalfDoneIsRefused) {
    // A journal in the profile folder marks a change not yet finished. The export must refuse
    // before it creates anything, so the archive folder stays empty.
    writeBytes(journalFile(profileFolderOf(Name)), "orvanta-journal 2\n");
    EXPECT_THROW(ExportProfile(Name, archiveIn(QStringLiteral(".zip"))), FileError);
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

// ---- hostile archives, written by hand as ustar ---------------------------------------------

struct TarMember {
    // Must fit in 100 bytes, as must link: tarOf() writes the next header fields over whatever
    // runs beyond.
    QByteArray name;
    char type; // '0' file, '5' folder, '1' hard link, '2' link, '3' device, '6' pipe
    QByteArray data;
    QByteArray link;
    qint64 declared; // the size the header states, when not the data's
};

// With declared at -1 the header states the true size; any value from 0 up replaces it there,
// while the data written stays the same.
TarMember file(const QByteArray& name, const QByteArray& data, qint64 declared = -1) {
    return {name, '0', data, {}, declared};
}
TarMember other(const QByteArray& name, char type, const QByteArray& link = {}) {
    return {name, type, {}, link, -1};
}

// Writes width - 1 digits with leading zeros and leaves the field's last byte as it was: 0644 in a
// width of 8 becomes "0000644". A value with more digits would lengthen the block and shift the
// fields after it, so callers must keep within the width.
void putOctal(QByteArray& block, int at, int width, qint64 value) {
    const QByteArray digits = QByteArray::number(value, 8).rightJustified(width - 1, '0');
    block.replace(at, width - 1, digits);
}

// Builds each member as a 512-byte header, its data and zeros up to the next full block. Nothing
// is checked, so names, types and sizes that an ordinary archiver would not write go in unchanged.
QByteArray tarOf(const std::vector<TarMember>& members) {
    QByteArray out;
    for (const TarMember& m : members) {
        QByteArray h(512, '\0');
        h.replace(0, int(m.name.size()), m.name);
        putOctal(h, 100, 8, 0644);
        putOctal(h, 108, 8, 0);
        putOctal(h, 116, 8, 0);
        const qint64 size = m.declared >= 0 ? m.declared : m.data.size();
        // Eleven octal digits hold 33 bits, so 2^33 is the first size that does not fit.
        if (size < (qint64(1) << 33)) {
            putOctal(h, 124, 12, size);
        } else { // base-256, as GNU tar writes a size too large for octal
            // The set high bit marks the binary form, and the lowest byte goes last, at 135. For
            // 2^40 only i = 5 gives a byte other than zero: h[130] is 1.
            h[124] = char(0x80);
            for (int i = 0; i < 8; ++i)
                h[135 - i] = char((size >> (8 * i)) & 0xff);
        }
        putOctal(h, 136, 12, 0);
        h[156] = m.type;
        h.replace(157, int(m.link.size()), m.link);
        // The length is given because the magic ends in a zero byte, which a plain string
        // conversion would drop.
        h.replace(257, 6, QByteArray("ustar\0", 6));
        h.replace(263, 2, "00");
        // The checksum counts its own field as eight spaces, so they go in before the sum, and the
        // sum comes after all other fields. The six digits then replace the first six spaces.
        h.replace(148, 8, QByteArray(8, ' '));
        unsigned sum = 0;
        for (char c : h)
            sum += static_cast<unsigned char>(c);
        // The sum cannot pass 512 * 255 = 130560, which is 377000 in octal, so six digits are
        // enough.
        putOctal(h, 148, 7, sum);
        out += h + m.data;
        // The outer remainder keeps full blocks from getting another one: 4 bytes of data get 508
        // zeros, 512 bytes get none.
        out += QByteArray(int((512 - m.data.size() % 512) % 512), '\0');
    }
    // Two zero blocks mark the end of a tar archive.
    return out + QByteArray(1024, '\0');
}

// One row of the table below. The members come from a function because the parameters are made
// before the fixture, when neither the database nor the outside folder exists yet.
struct HostileCase {
    const char* what;
    std::function<std::vector<TarMember>(const QByteArray& database, const QByteArray& outside)>
        members;
    const char* reason; // part of the message
};

// GoogleTest finds this by the argument's type and prints the case name instead of the raw bytes
// of the structure; it has to stay in the same namespace as HostileCase.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.what;
}

class HostileArchiveTest : public ProfileArchiveTest,
                           public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileArchiveTest, IsRefusedWithNothingWritten) {
    const HostileCase& c = GetParam();
    // A real database goes into most of the archives, so that the refusal is due to the hostile
    // member and not to a missing or broken database.
    const QByteArray database = readFile(joinPath(profileFolderOf(Name), DatabaseFileName));
    const QString archive = archiveIn(QStringLiteral(".tar"));
    writeBytes(archive, tarOf(c.members(database, QFile::encodeName(outside))));
    const QStringList save = saveEntries();
    const ProfileContent kept = contentOf(profileFolderOf(Name));
    try {
        const QString name = ImportProfile(archive);
        ADD_FAILURE() << "imported as " << name.toStdString();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message();
    }
    EXPECT_EQ(saveEntries(), save);
    EXPECT_EQ(contentOf(profileFolderOf(Name)), kept);
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot),
              QStringList({QFileInfo(archive).fileName()}));
    // Looks one level above the Save folder as well, where a member climbing out with ".." could
    // land.
    EXPECT_EQ(QDir(program.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .filter(QStringLiteral("evil")),
              QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileArchiveTest,
    ::testing::Values(
        HostileCase{"ClimbingOutWithDotDot",
                    [](const QByteArray& db, const QByteArray&) {
                        // Counted from the Save folder, the two ".." lead to the program folder
                        // and from there into the folder where the archive lies, whose listing the
                        // test compares.
                        return std::vector<TarMember>{
                            file("Hostile/index.mdb", db),
                            file("Hostile/../../outside/evil.txt", "evil")};
                    },
                    "выходит за пределы"},
        HostileCase{"DotDotAsTheFirstMember",
                    [](const QByteArray&, const QByteArray&) {
                        return std::vector<TarMember>{file("../evil.txt", "evil")};
                    },
                    "выходит за пределы"},
        HostileCase{"AnAbsolutePath",
                    [](const QByteArray& db, const QByteArray& outside) {
                        return std::vector<TarMember>{file("Hostile/index.mdb", db),
                                                      file(outside + "/evil.txt", "evil")};
                    },
                    "абсолютным путём"},
        HostileCase{"ALinkThenAFileThroughIt",
                    [](const QByteArray& db, const QByteArray& outside) {
                        // The third member would be written outside if the link were created and
                        // followed. The expected message names the link, so the import has to stop
                        // there.
                        return std::vector<TarMember>{file("Hostile/index.mdb", db),
                                                      other("Hostile/1", '2', outside),
                                                      file("Hostile/1/evil.txt", "evil")};
                    },
                    "символическая ссылка"},
        HostileCase{"AHardLink",
                    [](const QByteArray& db, const QByteArray&) {
                        return std::vector<TarMember>{
                            file("Hostile/index.mdb", db),
                            other("Hostile/evil", '1', "Hostile/index.mdb")};
                    },
                    "жёсткая ссылка"},
        HostileCase{"AHugeDeclaredSize",
                    [](const QByteArray& db, const QByteArray&) {
                        // One byte of data with a declared size of 2^40, which also makes tarOf()
                        // use the binary size field.
                        return std::vector<TarMember>{
                            file("Hostile/index.mdb", db),
                            file("Hostile/evil.bin", "x", qint64(1) << 40)};
                    },
                    "слишком велик"},
        HostileCase{"APipe",
                    [](const QByteArray& db, const QByteArray&) {
                        return std::vector<TarMember>{file("Hostile/index.mdb", db),
                                                      other("Hostile/evil", '6')};
                    },
                    "не файл и не папка"},
        HostileCase{"ADevice",
                    [](const QByteArray& db, const QByteArray&) {
                        return std::vector<TarMember>{file("Hostile/index.mdb", db),
                                                      other("Hostile/evil", '3')};
                    },
                    "не файл и не папка"},
        HostileCase{"AMemberOutsideTheProfileFolder",
                    [](const QByteArray& db, const QByteArray&) {
                        return std::vector<TarMember>{file("Hostile/index.mdb", db),
                                                      file("Other/evil.txt", "evil")};
                    },
                    "вне папки профиля"},
        HostileCase{"AMemberTwice",
                    [](const QByteArray& db, const QByteArray&) {
                        // The second member would replace the database that came first.
                        return std::vector<TarMember>{file("Hostile/index.mdb", db),
                                                      file("Hostile/index.mdb", "evil")};
                    },
                    "встречается дважды"},
        HostileCase{"NoDatabase",
                    [](const QByteArray&, const QByteArray&) {
                        return std::vector<TarMember>{other("Hostile/1/", '5'),
                                                      file("Hostile/1/evil.txt", "evil")};
                    },
                    "нет базы данных"},
        HostileCase{"ADatabaseThatIsNone",
                    [](const QByteArray&, const QByteArray&) {
                        // The path is right but the content is four bytes of text, so finding the
                        // file is not enough: it has to open as a database.
                        return std::vector<TarMember>{file("Hostile/index.mdb", "evil")};
                    },
                    "index.mdb"},
        HostileCase{"ATakenName",
                    [](const QByteArray& db, const QByteArray&) {
                        // The existing profile is "Архив": a name that differs only in case counts
                        // as taken.
                        return std::vector<TarMember>{file("архив/index.mdb", db)};
                    },
                    "уже существует"},
        HostileCase{"NoProfileName",
                    [](const QByteArray& db, const QByteArray&) {
                        // A colon is allowed in a Linux folder name but not in a Windows one, so
                        // the folder's name has to pass the rules for profile names too.
                        return std::vector<TarMember>{file("a:b/index.mdb", db)};
                    },
                    "не может быть именем профиля"}),
    [](const auto& info) { return std::string(info.param.what); });

// The bounds hold on the bytes that come, whatever a header declares.
TEST_F(ProfileArchiveTest, LimitsHoldOnTheDataItself) {
    const QByteArray database = readFile(joinPath(profileFolderOf(Name), DatabaseFileName));
    const QString archive = archiveIn(QStringLiteral(".tar"));
    const struct {
        const char* what;
        ArchiveLimits limits;
        const char* reason;
    } cases[] = {
        {"one member", {qint64(database.size()) - 1, 1ll << 40, 100}, "слишком велик"},
        {"all members", {1ll << 40, qint64(database.size()) + 3, 100}, "байт данных"},
        {"members", {1ll << 40, 1ll << 40, 2}, "больше 2 элементов"},
    };
    writeBytes(archive, tarOf({file("Hostile/index.mdb", database), file("Hostile/a.txt", "abcd"),
                               file("Hostile/b.txt", "efgh")}));
    for (const auto& c : cases) {
        try {
            ImportProfile(archive, {}, c.limits);
            ADD_FAILURE() << c.what;
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason)))
                << c.what << ": " << e.message().toStdString();
        }
        EXPECT_EQ(saveEntries(), QStringList({Name})) << c.what;
    }
    // The same archive passes when each limit equals what it holds, N, N + 8 and 3, so the bounds
    // are inclusive.
    EXPECT_EQ(ImportProfile(archive, {}, {qint64(database.size()), qint64(database.size()) + 8, 3}),
              QStringLiteral("Hostile"));
}

// Killed at any moment, the import leaves either the whole profile or none under its name;
// what it was building is cleared by the next import.
TEST_F(ProfileArchiveTest, KilledImportLeavesTheWholeProfileOrNone) {
    const QString archive = archiveIn(QStringLiteral(".tar.zst"));
    ExportProfile(Name, archive);
    const ProfileContent before = contentOf(profileFolderOf(Name));
    DeleteDirectory(profileFolderOf(Name));
    int whole = 0, none = 0;
    // The steps grow with the delay: 0, 200, 433, 705 µs and so on, up to two seconds. Early
    // moments are tried closely, while a slow import is still reached in a moderate number of
    // passes.
    for (int delay = 0; delay <= 2000000; delay += 200 + delay / 6) {
        const bool killed =
            runKilled([&] { ImportProfile(archive); }, std::chrono::microseconds(delay), -1);
        // Besides the finished profile only the folder the import builds in may be found, whatever
        // the moment of the kill.
        for (const QString& entry : saveEntries())
            EXPECT_TRUE(entry == Name || entry == ImportFolderName) << entry.toStdString();
        if (!folderExists(profileFolderOf(Name))) {
            ++none;
            continue;
        }
        ++whole;
        EXPECT_EQ(contentOf(profileFolderOf(Name)), before) << "killed after " << delay << " µs";
        if (!killed)
            break; // the import ran to its end before the kill: later ones would too
        // The next import would otherwise be refused because the name is taken.
        DeleteDirectory(profileFolderOf(Name));
    }
    // Both outcomes must have occurred, or the loop would have missed one side of the moment when
    // the profile appears.
    EXPECT_GT(none, 0);
    EXPECT_GT(whole, 0);
    // After a pass that ended without a profile, an import that is not killed has to succeed and
    // clear what was left. If the loop ended with the profile in place, another import would be
    // refused.
    if (!folderExists(profileFolderOf(Name)))
        ImportProfile(archive);
    EXPECT_EQ(saveEntries(), QStringList({Name}));
}

} // namespace
