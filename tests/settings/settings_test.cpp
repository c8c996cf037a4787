/*
 * Checks how the settings dialog reads and writes Setting.dat, how Autorun.dat is read, and how
 * the autostart entry is written, found and deleted. The tests put exact bytes or an odd object on
 * disk, run the code and compare its state, the errors it raised or the bytes left behind. In the
 * dialog tests the temporary program folder and the error recorder come first, then the file, then
 * the dialog, because the dialog reads the file while it is constructed. A click on OK writes the
 * file, which is then read back. The autostart tests redirect XDG_CONFIG_HOME for their duration,
 * so they work in a temporary folder.
 */
#include "autostart/autostartentry.h"
#include "platform/errors.h"
#include "settings/autorunfile.h"
#include "settings/settingsdialog.h"
#include "store/layout.h"
#include "tests/support/fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

using namespace orv;
using namespace orv::test;

namespace {

// A failed ASSERT_TRUE returns from this helper only, and the calling test goes on with its
// failure recorded. The file is closed as f goes out of scope, so the bytes are on disk when the
// helper returns.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Asked for anew at each use instead of being kept in a constant; the tests call it after they
// have made their TempProgramFolder.
QString settingsFile() {
    return dataFile(QStringLiteral("Setting.dat"));
}

// The order is that of the stored bits from the highest down: element 0 is bit 7 and element 6 is
// bit 1. Bit 0, which hides the names, is checked apart through namesOverPictograms().
std::array<bool, 7> ticks(const SettingsDialog& d) {
    return {d.m_learningModeBox->isChecked(),  d.m_activateOnMoveBox->isChecked(),
            d.m_testOnMoveBox->isChecked(),    d.m_startProgramBox->isChecked(),
            d.m_openDocument1Box->isChecked(), d.m_openDocument2Box->isChecked(),
            d.m_openFolderBox->isChecked()};
}

// Equal to a stored byte of 0xFE, and also what is expected when there is no file or none that can
// be read.
constexpr std::array<bool, 7> AllOn = {true, true, true, true, true, true, true};

// ---- Setting.dat ---------------------------------------------------------------------

struct LoadCase {
    const char* name;
    std::optional<QByteArray> file; // none: no file
    std::array<bool, 7> ticked;
    bool subOptionsEnabled;
    bool errorShown;
    // Bit 0 counts the other way round from the others: set, it hides the names. The default lets
    // rows whose byte has it clear leave this out.
    bool namesOverPictograms = true;
};
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsLoad : public ::testing::TestWithParam<LoadCase> {};

// Whether the two sub-options are enabled is checked apart from their ticks, since a stored tick
// is kept while learning mode is off.
TEST_P(SettingsLoad, BoxesFollowTheStoredByte) {
    const LoadCase& c = GetParam();
    TempProgramFolder program;
    UiRecorder ui;
    QFile::remove(settingsFile());
    if (c.file)
        writeAll(settingsFile(), *c.file);
    SettingsDialog d; // reads the file as it is created
    EXPECT_EQ(ticks(d), c.ticked);
    EXPECT_EQ(d.m_activateOnMoveBox->isEnabled(), c.subOptionsEnabled);
    EXPECT_EQ(d.m_testOnMoveBox->isEnabled(), c.subOptionsEnabled);
    EXPECT_EQ(ui.errors.size(), c.errorShown ? 1 : 0) << ui.errors.join(u'|');
    EXPECT_EQ(d.namesOverPictograms(), c.namesOverPictograms);
}

// 0x60 sets bits 6 and 5, the two sub-options, without bit 7, so they are ticked but disabled.
// 0x1E sets bits 4 to 1, the last four boxes. A missing file gives the defaults silently, while an
// existing file of zero bytes gives the same ticks with one error. In longer files the first byte
// alone decides these boxes: "\xFE\x01" still shows the names, as bit 0 of 0xFE is clear.
INSTANTIATE_TEST_SUITE_P(
    Bytes, SettingsLoad,
    ::testing::Values(LoadCase{"Missing", std::nullopt, AllOn, true, false},
                      LoadCase{"AllOn", QByteArray(1, char(0xFE)), AllOn, true, false},
                      LoadCase{"LearningOnly",
                               QByteArray(1, char(0x80)),
                               {true, false, false, false, false, false, false},
                               true,
                               false},
                      LoadCase{"SubOptionsWithoutLearning",
                               QByteArray(1, char(0x60)),
                               {false, true, true, false, false, false, false},
                               false,
                               false},
                      LoadCase{"ActivationOnly",
                               QByteArray(1, char(0x1E)),
                               {false, false, false, true, true, true, true},
                               false,
                               false},
                      LoadCase{"NamesHiddenBitLeavesTheOtherBoxes",
                               QByteArray(1, char(0x01)),
                               {false, false, false, false, false, false, false},
                               false,
                               false,
                               false},
                      LoadCase{"OlderFileOfNoOptionsShowsNames",
                               QByteArray(1, char(0x00)),
                               {false, false, false, false, false, false, false},
                               false,
                               false,
                               true},
                      LoadCase{"NamesHiddenWithEveryOtherOption", QByteArray(1, char(0xFF)), AllOn,
                               true, false, false},
                      LoadCase{"LongerFileNamesBitOfTheFirstByte", QByteArray("\xFE\x01", 2), AllOn,
                               true, false, true},
                      LoadCase{"ZeroBytes", QByteArray(), AllOn, true, true},
                      LoadCase{"LongerFileFirstByteCounts",
                               QByteArray("\x80\xFF\xFF", 3),
                               {true, false, false, false, false, false, false},
                               true,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

// What may stand where a small file of the Data folder should be, other than that file.
struct OddFile {
    // Printed with a failed check to tell which kind of object was in place.
    const char* what;
    // Creates the object at the given path, where nothing may stand yet, as mkfifo, link and mkdir
    // do not replace an existing file.
    std::function<void(const QString&)> make;
};
// Opening a pipe for reading normally blocks until a writer appears, and /dev/zero never ends. A
// reader that just opened the path and read to the end would hang here instead of failing a check.
const std::vector<OddFile> NotAFile = {
    {"pipe", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); }},
    {"device", [](const QString& p) { QFile::link(QStringLiteral("/dev/zero"), p); }},
    {"folder", [](const QString& p) { QDir().mkdir(p); }},
};

// Whatever stands in the file's place: the dialog is made at once, the user is told, and
// every option stays on.
TEST(SettingsLoadOdd, PipesDevicesAndFoldersAreReportedAndAllStayOn) {
    for (const OddFile& c : NotAFile) {
        TempProgramFolder program;
        UiRecorder ui;
        QFile::remove(settingsFile());
        c.make(settingsFile());
        SettingsDialog d;
        EXPECT_EQ(ticks(d), AllOn) << c.what;
        // ASSERT and not EXPECT, because the next line reads the first error and needs it to
        // exist.
        ASSERT_EQ(ui.errors.size(), 1) << c.what;
        EXPECT_TRUE(ui.errors[0].contains(settingsFile())) << ui.errors[0];
    }
}

// Starts from 0x60: both sub-options ticked, learning mode off. Learning mode changes only whether
// they can be clicked, so their ticks must survive it going on and off again.
TEST(SettingsDialog, TickingLearningModeEnablesTheTickedSubOptions) {
    TempProgramFolder program;
    UiRecorder ui;
    writeAll(settingsFile(), QByteArray(1, char(0x60)));
    SettingsDialog d;
    ASSERT_FALSE(d.m_activateOnMoveBox->isEnabled());
    d.m_learningModeBox->click();
    EXPECT_TRUE(d.m_activateOnMoveBox->isEnabled());
    EXPECT_TRUE(d.m_testOnMoveBox->isEnabled());
    EXPECT_TRUE(d.m_activateOnMoveBox->isChecked());
    EXPECT_TRUE(d.m_testOnMoveBox->isChecked());
    d.m_learningModeBox->click();
    EXPECT_FALSE(d.m_activateOnMoveBox->isEnabled());
    EXPECT_TRUE(d.m_activateOnMoveBox->isChecked());
}

struct StoreCase {
    const char* name;
    QByteArray stored;
    std::vector<int> clicked; // boxes 1..8 the user clicks before "OK" (8: the names)
    // The first byte alone; the test itself appends the second, which is zero in these cases.
    quint8 expected;
};
void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsStore : public ::testing::TestWithParam<StoreCase> {};

// Covers the whole round: stored bytes are read, boxes clicked and OK pressed, after which the
// file holds exactly two bytes whatever its length was before.
TEST_P(SettingsStore, OkWritesTheFirstByteAndCloses) {
    const StoreCase& c = GetParam();
    TempProgramFolder program;
    UiRecorder ui;
    writeAll(settingsFile(), c.stored);
    SettingsDialog d;
    // Box b stands for bit 8 - b of the first byte, from learning mode at bit 7 down to the names
    // at bit 0.
    QCheckBox* boxes[8] = {d.m_learningModeBox, d.m_activateOnMoveBox,     d.m_testOnMoveBox,
                           d.m_startProgramBox, d.m_openDocument1Box,      d.m_openDocument2Box,
                           d.m_openFolderBox,   d.m_namesOverPictogramsBox};
    // Shown first, so that the later check that the dialog is hidden proves that OK closed it.
    d.show();
    // A click on a disabled box does nothing in Qt, so a case that clicks box 2 or 3 needs
    // learning mode on at that point.
    for (int b : c.clicked)
        boxes[b - 1]->click();
    d.m_okButton->click();
    // The second byte follows: the review option is off unless the user ticks it.
    EXPECT_EQ(readFile(settingsFile()), QByteArray(1, char(c.expected)) + '\0');
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(ui.errors.isEmpty());
}

// Boxes 4 and 6 are bits 4 and 2, so clearing them takes 0x10 + 0x04 from 0xFE and leaves 0xEA.
// Switching learning mode off takes only 0x80 and leaves 0x7E, with the sub-option bits still
// stored. Box 8 works in reverse: unticking it sets bit 0 and turns 0xFE into 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Bytes, SettingsStore,
    ::testing::Values(
        StoreCase{"LearningOffKeepsSubOptionBits", QByteArray(1, char(0xFE)), {1}, 0x7E},
        StoreCase{"DisabledSubOptionsRoundTrip", QByteArray(1, char(0x60)), {}, 0x60},
        StoreCase{"NamesHiddenBitRoundTrips", QByteArray(1, char(0xFF)), {}, 0xFF},
        StoreCase{"SomeActivationsOff", QByteArray(1, char(0xFE)), {4, 6}, 0xEA},
        StoreCase{"HidingNamesSetsBitZeroOnly", QByteArray(1, char(0xFE)), {8}, 0xFF},
        StoreCase{"ShowingNamesClearsBitZeroOnly", QByteArray(1, char(0x01)), {8}, 0x00},
        StoreCase{"OlderFileWrittenWithNamesShown", QByteArray(1, char(0x60)), {}, 0x60}),
    [](const auto& info) { return std::string(info.param.name); });

// The second byte: bit 7 is "Не спрашивать до срока повторения". A reader of the first byte
// alone sees the file as before.
struct SecondByteCase {
    const char* name;
    std::optional<QByteArray> file;
    bool loaded;     // the box as read
    bool tick;       // the user clicks it before "OK"
    QByteArray kept; // the file afterwards
};
void PrintTo(const SecondByteCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsSecondByte : public ::testing::TestWithParam<SecondByteCase> {};

// The cases that click the box all have bit 7 set in the first byte; with learning mode off the
// box would be disabled and the click lost.
TEST_P(SettingsSecondByte, TheReviewOptionLivesInTheSecondByte) {
    const SecondByteCase& c = GetParam();
    TempProgramFolder program;
    UiRecorder ui;
    QFile::remove(settingsFile());
    if (c.file)
        writeAll(settingsFile(), *c.file);
    SettingsDialog d;
    EXPECT_EQ(d.onlyWhenDue(), c.loaded);
    EXPECT_EQ(d.m_onlyWhenDueBox->isEnabled(), d.learningMode()) << "a learning sub-option";
    d.show();
    if (c.tick)
        d.m_onlyWhenDueBox->click();
    d.m_okButton->click();
    EXPECT_EQ(readFile(settingsFile()), c.kept);
    EXPECT_TRUE(ui.errors.isEmpty());
}

// The lengths are given because a byte array made from a plain literal would end at its first zero
// byte. In the case of "\x80\x7F" bit 7 of the second byte is clear, so the option is off, and the
// other seven bits are not carried over: 0x7F is written back as 0x00.
INSTANTIATE_TEST_SUITE_P(
    Bytes, SettingsSecondByte,
    ::testing::Values(SecondByteCase{"MissingFileHasItOff", std::nullopt, false, false,
                                     QByteArray("\xFE\x00", 2)},
                      SecondByteCase{"OneByteFileHasItOff", QByteArray(1, char(0x80)), false, true,
                                     QByteArray("\x80\x80", 2)},
                      SecondByteCase{"SetBitTurnsItOn", QByteArray("\xFE\x80", 2), true, false,
                                     QByteArray("\xFE\x80", 2)},
                      SecondByteCase{"OtherBitsOfTheSecondByteIgnored", QByteArray("\x80\x7F", 2),
                                     false, false, QByteArray("\x80\x00", 2)},
                      SecondByteCase{"UntickedIsStoredOff", QByteArray("\xFE\x80", 2), true, true,
                                     QByteArray("\xFE\x00", 2)}),
    [](const auto& info) { return std::string(info.param.name); });

// Every bit of the byte alone, and every bit cleared from all of them: OK writes back what
// was read, so no box takes another's bit and none is lost.
TEST(SettingsStoreBits, EveryBitAloneAndMissingRoundTrips) {
    // For bit 5 the two bytes are 0x20 and 0xDF. The first stores a sub-option with learning mode
    // off, so the tick of a disabled box has to be written too.
    for (int bit = 0; bit < 8; ++bit)
        for (const quint8 stored : {quint8(1u << bit), quint8(0xFFu ^ (1u << bit))}) {
            // A new folder, recorder and dialog for each byte, so that nothing carries over from
            // the byte before.
            TempProgramFolder program;
            UiRecorder ui;
            writeAll(settingsFile(), QByteArray(1, char(stored)));
            SettingsDialog d;
            EXPECT_EQ(d.namesOverPictograms(), !(stored & 0x01)) << int(stored);
            d.show();
            d.m_okButton->click();
            // The second byte follows, the review option off.
            EXPECT_EQ(readFile(settingsFile()), QByteArray(1, char(stored)) + '\0') << int(stored);
        }
}

TEST(SettingsDialog, OkThatCannotWriteShowsTheErrorAndStaysOpen) {
    TempProgramFolder program;
    UiRecorder ui;
    // A folder where the file should be: no write can succeed, whoever runs the test.
    QFile::remove(settingsFile());
    // Asserted, because without the folder the write could succeed and the rest of the test would
    // mean nothing.
    ASSERT_TRUE(QDir().mkdir(settingsFile()));
    SettingsDialog d;
    // Reading it is refused too, as a folder is no settings file; the boxes stay all on.
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(d.m_openDocument1Box->isChecked());
    // Drops the error from reading, so that the count after OK is of the write alone.
    ui.errors.clear();
    d.show();
    d.m_openDocument1Box->click();
    d.m_okButton->click();
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("Setting.dat"))) << ui.errors[0];
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.m_openDocument1Box->isChecked()); // still in effect for the run
}

// The click changes the dialog's own state, which stays changed after closing, but the file keeps
// its single byte: not even the second byte is added.
TEST(SettingsDialog, ClosingThroughTheTitleBarStoresNothing) {
    TempProgramFolder program;
    UiRecorder ui;
    writeAll(settingsFile(), QByteArray(1, char(0xFE)));
    SettingsDialog d;
    d.show();
    d.m_learningModeBox->click();
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(d.m_learningModeBox->isChecked());
    EXPECT_EQ(readFile(settingsFile()), QByteArray(1, char(0xFE)));
}

// ---- Autorun.dat ---------------------------------------------------------------------

struct AutorunCase {
    const char* name;
    std::optional<QByteArray> file;
    AutorunChoice expected;
};
void PrintTo(const AutorunCase& c, std::ostream* os) {
    *os << c.name;
}

class AutorunRead : public ::testing::TestWithParam<AutorunCase> {};

// The name and the index are compared in the off cases too: a file that is refused must leave the
// defaults, not the parts read before the fault was found.
TEST_P(AutorunRead, OnlyAnExactTrueWithANumberTurnsItOn) {
    const AutorunCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Autorun.dat"));
    if (c.file)
        writeAll(path, *c.file);
    const AutorunChoice a = ReadAutorunFile(path);
    EXPECT_EQ(a.Active, c.expected.Active);
    EXPECT_EQ(a.ProfileName, c.expected.ProfileName);
    EXPECT_EQ(a.ProfileIndex, c.expected.ProfileIndex);
}

// The lines are the switch, the profile name in UTF-8 and its index, each ended by CR LF. The
// escaped bytes in the first case spell the expected name, two bytes a letter. In
// "ThirdLineNotANumber" the first two lines are good, yet the result is wholly the default one, so
// the name "A" must not remain.
INSTANTIATE_TEST_SUITE_P(
    Files, AutorunRead,
    ::testing::Values(
        AutorunCase{"On", QByteArray("True\r\n\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82\r\n2\r\n"),
                    AutorunChoice{true, QStringLiteral("Тест"), 2}},
        AutorunCase{"NameWithSpacesKept", QByteArray("True\r\n My profile \r\n0\r\n"),
                    AutorunChoice{true, QStringLiteral(" My profile "), 0}},
        AutorunCase{"LowerCaseTrueIsOff", QByteArray("true\r\nA\r\n1\r\n"), AutorunChoice{}},
        AutorunCase{"TrailingBlankIsOff", QByteArray("True \r\nA\r\n1\r\n"), AutorunChoice{}},
        AutorunCase{"OffForm", QByteArray("False\r\n"), AutorunChoice{}},
        AutorunCase{"Missing", std::nullopt, AutorunChoice{}},
        AutorunCase{"ThirdLineNotANumber", QByteArray("True\r\nA\r\nx1\r\n"), AutorunChoice{}},
        AutorunCase{"NoThirdLine", QByteArray("True\r\nA\r\n"), AutorunChoice{}}),
    [](const auto& info) { return std::string(info.param.name); });

// A pipe, a device, a folder or a file far too long for "Autorun.dat" is read as off, at
// once: start-up never waits on it nor reads it without end.
TEST(AutorunReadOdd, PipesDevicesFoldersAndLongFilesAreOff) {
    // The long file is well formed, with "True", a name of 10 * 1,048,576 letters and the index 0,
    // so its length is the one thing that can turn it off.
    std::vector<OddFile> cases = NotAFile;
    cases.push_back({"ten megabytes of name", [](const QString& p) {
                         writeAll(p, "True\r\n" + QByteArray(10 << 20, 'a') + "\r\n0\r\n");
                     }});
    for (const OddFile& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Autorun.dat"));
        c.make(path);
        const AutorunChoice a = ReadAutorunFile(path);
        EXPECT_FALSE(a.Active) << c.what;
        EXPECT_TRUE(a.ProfileName.isEmpty()) << c.what;
    }
}

// ---- Run value -----------------------------------------------------------------------

// Points the autostart folder into a fresh temporary folder for one test.
class ConfigHome {
public:
    // The old value is taken in the initializer list, before the body replaces it. The environment
    // belongs to the whole process, so code that looks up the variable during the object's life
    // sees the temporary folder.
    ConfigHome() : m_old(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
    }
    // The body runs before the members are destroyed, so the variable stops pointing at the folder
    // before QTemporaryDir removes it.
    ~ConfigHome() { qputenv("XDG_CONFIG_HOME", m_old); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

// Goes through an entry's life in order: absent, deleted while absent, written, overwritten and
// deleted. The object named home must come first, or the calls would reach the user's own
// autostart folder.
TEST(RunValue, WriteExistsDelete) {
    ConfigHome home;
    EXPECT_EQ(autostartEntryFile(AutostartEntryName),
              home.path() + QStringLiteral("/autostart/Orvanta_1_0.desktop"));
    EXPECT_FALSE(autostartEntryExists(AutostartEntryName));
    deleteAutostartEntry(AutostartEntryName); // nothing there: no error
    writeAutostartEntry(AutostartEntryName, QStringLiteral("/opt/orv/Orvanta"));
    EXPECT_TRUE(autostartEntryExists(AutostartEntryName));
    writeAutostartEntry(AutostartEntryName, QStringLiteral("/other/Orvanta")); // overwrites
    // The line is matched with its quotes and its line end, so that neither the old path nor
    // trailing text can pass.
    EXPECT_TRUE(
        readFile(autostartEntryFile(AutostartEntryName)).contains("Exec=\"/other/Orvanta\"\n"));
    deleteAutostartEntry(AutostartEntryName);
    EXPECT_FALSE(autostartEntryExists(AutostartEntryName));
}

TEST(RunValue, AnEntryOfAnyContentCountsAsPresent) {
    ConfigHome home;
    // The fresh configuration folder has no autostart folder yet, and writeAll does not create
    // one.
    QDir().mkpath(autostartFolder());
    writeAll(autostartEntryFile(AutostartEntryName), QByteArray("\x01\x02 not a desktop entry"));
    EXPECT_TRUE(autostartEntryExists(AutostartEntryName));
    deleteAutostartEntry(AutostartEntryName);
    EXPECT_FALSE(autostartEntryExists(AutostartEntryName));
}

// A plain file named "autostart" stands where the folder should be, so the entry cannot be created
// even by a user whom permissions do not stop.
TEST(RunValue, WriteThatCannotCreateTheEntryRaisesNamingTheValue) {
    ConfigHome home;
    writeAll(home.path() + QStringLiteral("/autostart"), "a file, not a folder");
    try {
        writeAutostartEntry(AutostartEntryName, QStringLiteral("/opt/orv/Orvanta"));
        // Reached only when nothing was thrown. The exception is caught by hand rather than with
        // EXPECT_THROW because its message is checked as well.
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains(AutostartEntryName)) << e.message();
    }
}

// A control character or half of a surrogate pair has no form in an entry: refused rather
// than written as an entry that starts another file or none.
TEST(RunValue, APathNoEntryCanHoldIsRefusedAndNothingIsWritten) {
    ConfigHome home;
    // A hex escape takes every hex digit that follows, so "\x01b" is the one character U+001B,
    // still a control character. The others are U+007F, a null character inside the path and a
    // high surrogate without its partner.
    const QString paths[] = {QStringLiteral("/opt/a\x01b/Orvanta"), QStringLiteral("/opt/\x7f"),
                             QStringLiteral("/opt/") + QChar(u'\0') + QStringLiteral("x"),
                             QStringLiteral("/opt/") + QChar(0xD800)};
    for (const QString& path : paths) {
        EXPECT_THROW(writeAutostartEntry(AutostartEntryName, path), FileError);
        EXPECT_FALSE(autostartEntryExists(AutostartEntryName));
    }
}

// Exec lines as the desktop-entry rules spell them: quoting escapes " ` $ \, a literal %
// is doubled, and the string level doubles every backslash and writes a line break as \n.
struct ExecCase {
    const char* name;
    QString path;
    // The expected line as its bytes stand in the file, without the line end.
    QByteArray execLine;
    QString arguments = QString();
};
void PrintTo(const ExecCase& c, std::ostream* os) {
    *os << c.name;
}

class RunValueExec : public ::testing::TestWithParam<ExecCase> {};

// Splitting the file at real line breaks and demanding exactly one Exec line shows that a path
// cannot break out of its line. A raw break in "/a/b\nType=Evil/Orvanta" would cut the line after
// "/a/b" and fail the comparison.
TEST_P(RunValueExec, PathIsQuotedByTheDesktopEntryRules) {
    const ExecCase& c = GetParam();
    ConfigHome home;
    writeAutostartEntry(AutostartEntryName, c.path, c.arguments);
    const QList<QByteArray> lines = readFile(autostartEntryFile(AutostartEntryName)).split('\n');
    QList<QByteArray> exec;
    for (const QByteArray& l : lines)
        if (l.startsWith("Exec="))
            exec << l;
    ASSERT_EQ(exec.size(), 1);
    EXPECT_EQ(exec[0], c.execLine);
    EXPECT_TRUE(lines.contains("[Desktop Entry]"));
    EXPECT_TRUE(lines.contains("Type=Application"));
}

// Raw strings show the file's bytes as they are. A quote becomes \" by quoting and then \\" by the
// string level; a backslash becomes two and then four. The percent sign is doubled and takes no
// backslash, and a line break ends up as the two characters \n. Arguments come after the closing
// quote and a space, without quotes of their own.
INSTANTIATE_TEST_SUITE_P(
    Paths, RunValueExec,
    ::testing::Values(ExecCase{"Spaces", QStringLiteral("/opt/Orvanta 1.0/Orvanta"),
                               QByteArray(R"(Exec="/opt/Orvanta 1.0/Orvanta")")},
                      ExecCase{"Quotes", QStringLiteral("/home/u/My \"best\"/Orvanta"),
                               QByteArray(R"(Exec="/home/u/My \\"best\\"/Orvanta")")},
                      ExecCase{"DollarPercentBackslashBacktick",
                               QStringLiteral("/a/$HOME/100%/b\\c/`x`"),
                               QByteArray(R"(Exec="/a/\\$HOME/100%%/b\\\\c/\\`x\\`")")},
                      ExecCase{"LineBreakStaysOnTheLine", QStringLiteral("/a/b\nType=Evil/Orvanta"),
                               QByteArray(R"(Exec="/a/b\nType=Evil/Orvanta")")},
                      ExecCase{"Cyrillic", QStringLiteral("/home/u/Программы/Orvanta"),
                               QStringLiteral("Exec=\"/home/u/Программы/Orvanta\"").toUtf8()},
                      ExecCase{"ArgumentsFollowTheQuotedPath", QStringLiteral("/usr/bin/orvanta"),
                               QByteArray(R"(Exec="/usr/bin/orvanta" --autostart)"),
                               QStringLiteral("--autostart")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
