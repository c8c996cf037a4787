/*
 * Turns raw fuzz bytes into input for one part of the program at a time and checks rules on what
 * comes out. An Error thrown by a reader counts as a proper refusal, while a broken rule leaves
 * the entry as a FuzzFailure. The entries share one temporary folder and some process-wide state
 * (the program folder, an environment variable), which they put back on leaving. setUpFuzzing has
 * to run first, since pixmaps and widgets need its application object; targets gives the entries
 * by name.
 */
#include "fuzz/entries.h"

#include "autostart/autostartentry.h"
#include "platform/errors.h"
#include "platform/jpeg.h"
#include "platform/paths.h"
#include "session/programstate.h"
#include "settings/autorunfile.h"
#include "settings/settingsdialog.h"
#include "shell/spheretree.h"
#include "store/dataset.h"
#include "store/identifiers.h"
#include "store/layout.h"
#include "store/names.h"
#include "widgets/animatedcursor.h"
#include "widgets/desktop.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace orv::fuzz {

namespace {

// The entries catch Error around many of these calls, so FuzzFailure must not derive from Error,
// or broken rules would pass as refusals.
void check(bool rule, const char* what) {
    if (!rule)
        throw FuzzFailure(what);
}

// Made on the first call and the same for the whole process, so files of one input are still there
// for the next unless overwritten or removed.
QString folder() {
    static QTemporaryDir dir;
    return dir.path();
}

// Truncating matters because paths are reused: a shorter input must not keep the tail of a longer
// one before it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(),
          "the input could not be written");
}

QByteArray readBack(const QString& path) {
    QFile f(path);
    check(f.open(QIODevice::ReadOnly), "a written file cannot be read back");
    return f.readAll();
}

// The program folder the entries work in; the caller's comes back afterwards.
class InProgramFolder {
public:
    InProgramFolder() : m_saved(State.ProgramFolder) { State.ProgramFolder = folder(); }
    // Runs when a check throws as well, so a failure does not leave the fuzz folder in State.
    ~InProgramFolder() { State.ProgramFolder = m_saved; }

private:
    QString m_saved;
};

} // namespace

void jpegInput(const QByteArray& input) {
    QImage full;
    try {
        // If this throws, full stays null, and the comparisons with the scaled picture below are
        // skipped.
        full = decodeJpeg(input, QStringLiteral("fuzz.jpg"));
        check(!full.isNull() && full.format() == QImage::Format_RGB32,
              "a decoded picture is RGB32");
        // Widened to 64 bits before multiplying, so that huge sides cannot overflow int and slip
        // under the budget.
        check(qint64(full.width()) * full.height() <= MaxPicturePixels, "within the budget");
    } catch (const Error&) {
    }
    const QSize cover(129, 99);
    try {
        const QImage scaled = decodeJpeg(input, QStringLiteral("fuzz.jpg"), cover);
        check(qint64(scaled.width()) * scaled.height() <= MaxPicturePixels, "within the budget");
        if (!full.isNull()) {
            check(scaled.width() <= full.width() && scaled.height() <= full.height(),
                  "a scaled picture is never larger");
            // A picture too small to cover 129 by 99 must come back whole: one of 100 by 200
            // cannot reach the width, so only 100 by 200 passes.
            check((scaled.width() >= cover.width() && scaled.height() >= cover.height()) ||
                      scaled.size() == full.size(),
                  "a scaled picture covers what was asked, or is the whole picture");
        }
    } catch (const Error&) {
    }
}

void cursorInput(const QByteArray& input) {
    try {
        const AnimatedCursor c = decodeAniCursor(input, QStringLiteral("fuzz.ani"));
        // Checked before the loop, which uses one index for both lists.
        check(!c.frames.empty() && c.frames.size() == c.delaysMs.size(), "one delay per frame");
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const QPixmap p = c.frames[i].pixmap();
            check(!p.isNull() && p.width() <= 256 && p.height() <= 256, "frames of an icon size");
            const QPoint hot = c.frames[i].hotSpot();
            check(hot.x() >= 0 && hot.y() >= 0 && hot.x() < p.width() && hot.y() < p.height(),
                  "the hotspot lies on the frame");
            // From 16 ms up to one hour, which is 3,600,000 ms.
            check(c.delaysMs[i] >= 16 && c.delaysMs[i] <= 60 * 60 * 1000,
                  "a delay the timer takes");
        }
    } catch (const Error&) {
    }
}

void autorunInput(const QByteArray& input) {
    const QString path = QDir(folder()).filePath(QStringLiteral("Autorun.dat"));
    writeFile(path, input);
    const AutorunChoice a = ReadAutorunFile(path);
    // A file that reads as off must not leak a half-read name or index to the caller.
    if (!a.Active) {
        check(a.ProfileName.isEmpty() && a.ProfileIndex == 0, "off holds nothing");
        return;
    }
    // What the profile choice writes for a profile that can exist (a name it accepts, that
    // fits a folder name of 255 bytes) reads back the same.
    if (!ProfileNameCorrect(a.ProfileName) || !fitsOneName(a.ProfileName))
        return;
    WriteAutorunFile(path, true, a.ProfileName, a.ProfileIndex);
    const AutorunChoice again = ReadAutorunFile(path);
    check(again.Active && again.ProfileName == a.ProfileName &&
              again.ProfileIndex == a.ProfileIndex,
          "a written autorun file reads back the same");
}

// Loads the input as the settings file into a dialog kept between calls, then compares its boxes
// with the bits of the first byte.
void settingsInput(const QByteArray& input) {
    const InProgramFolder in;
    // Created after the program folder is switched, so its constructor already sees the fuzz
    // folder.
    static SettingsDialog* dialog = new SettingsDialog;
    QCheckBox* boxes[7] = {dialog->m_learningModeBox,  dialog->m_activateOnMoveBox,
                           dialog->m_testOnMoveBox,    dialog->m_startProgramBox,
                           dialog->m_openDocument1Box, dialog->m_openDocument2Box,
                           dialog->m_openFolderBox};
    // The dialog still holds the last input's state. Ticking every box again makes a failed read
    // that changed something visible.
    for (QCheckBox* b : boxes)
        b->setChecked(true);
    dialog->enableLearningOptions(true);
    writeFile(dataFile(QStringLiteral("Setting.dat")), input);
    try {
        dialog->loadSettings();
    } catch (const InOutError&) {
        check(input.isEmpty(), "only an empty file fails");
        for (QCheckBox* b : boxes)
            check(b->isChecked(), "a failed read keeps every box ticked");
        return;
    }
    check(!input.isEmpty(), "an empty file fails");
    const quint8 byte = quint8(input[0]);
    // The order of boxes is the order of bits from the highest down. For 0xA0 = 0x80 + 0x20, boxes
    // 0 and 2 must be ticked and the rest clear; the lowest bit is not looked at.
    for (int i = 0; i < 7; ++i)
        check(boxes[i]->isChecked() == bool(byte & (0x80 >> i)), "each box follows its bit");
    check(dialog->m_activateOnMoveBox->isEnabled() == dialog->m_learningModeBox->isChecked(),
          "the sub-options are enabled with learning mode");
}

// Uses the input as a whole database file and builds the view of object 1 from it. No view at all
// is an accepted result, as is an Error.
void profileInput(const QByteArray& input) {
    const InProgramFolder in;
    const QString name = QStringLiteral("Fuzz");
    // Journals of the input before must not be applied to this one.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(connectionStringOf(name) + QLatin1String(suffix));
    writeFile(connectionStringOf(name), input);
    QDir().mkpath(objectFolderIn(profileFolderOf(name), QStringLiteral("1")));
    try {
        DataSet table;
        table.setConnection(connectionStringOf(name));
        table.setTableName(QStringLiteral("Main"));
        table.openTable();
        // Fresh for each input, so nothing cached from an earlier database can hide a fault in
        // this one.
        TreeCaches caches;
        const std::optional<BuiltView> view =
            BuildView(table, caches, profileFolderOf(name), QStringLiteral("1"), QString());
        if (view) {
            check(view->root && view->centreRow >= 0 && view->centreRow < table.recordCount(),
                  "a built view has its centre's row");
            for (const QString& id : view->neighbours)
                check(id == NoLink || isLinkText(id), "a neighbour is an identifier or no link");
        }
    } catch (const Error&) {
    }
}

namespace {

// The Exec value read back as a launcher reads it: the string escapes of the key file,
// then the quoting of one argument, then the field codes. Empty optional: not well formed.
std::optional<QString> execArgument(const QString& value) {
    // The layers come off in the reverse order of writing. For the path /a$b the value is
    // "/a\\$b"; the first pass gives "/a\$b", the second /a$b, and the third finds no percent sign
    // to halve.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            unescaped += value[i];
            continue;
        }
        // A backslash at the very end escapes nothing.
        if (++i == value.size())
            return std::nullopt;
        const QChar c = value[i];
        if (c == u's')
            unescaped += u' ';
        else if (c == u'n')
            unescaped += u'\n';
        else if (c == u't')
            unescaped += u'\t';
        else if (c == u'r')
            unescaped += u'\r';
        else if (c == u'\\')
            unescaped += u'\\';
        else
            return std::nullopt;
    }
    // The length is tested too, because a single quote mark both starts and ends with one.
    if (unescaped.size() < 2 || !unescaped.startsWith(u'"') || !unescaped.endsWith(u'"'))
        return std::nullopt;
    QString unquoted;
    for (qsizetype i = 1; i + 1 < unescaped.size(); ++i) {
        QChar c = unescaped[i];
        if (c == u'"')
            return std::nullopt;
        if (c == u'\\') {
            // The last character is the closing quote, so a backslash just before it would escape
            // that quote and leave the argument open: "a\" is refused.
            if (i + 2 >= unescaped.size())
                return std::nullopt;
            c = unescaped[++i];
            if (c != u'"' && c != u'`' && c != u'$' && c != u'\\')
                return std::nullopt;
        }
        unquoted += c;
    }
    QString argument;
    for (qsizetype i = 0; i < unquoted.size(); ++i) {
        if (unquoted[i] == u'%') {
            // A percent sign counts only when doubled: 100%% reads as 100%.
            if (i + 1 == unquoted.size() || unquoted[i + 1] != u'%')
                return std::nullopt; // a field code the launcher would expand
            ++i;
        }
        argument += unquoted[i];
    }
    // May be an empty string, from a value of just two quotes; that is well formed and differs
    // from nullopt.
    return argument;
}

} // namespace

void runValueInput(const QByteArray& input) {
    // The first byte chooses how the rest is read, so that paths of any UTF-16 text occur.
    QString path;
    // UTF-16 lets unpaired surrogates into the path, which fromUtf8 would replace. An odd byte at
    // the end is dropped: 6 bytes of input leave 5, which make two units.
    if (!input.isEmpty() && (input[0] & 1))
        path = QString::fromUtf16(reinterpret_cast<const char16_t*>(input.constData() + 1),
                                  (input.size() - 1) / 2);
    else
        path = QString::fromUtf8(input.mid(1));
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder()));
    // The destructor covers each way out: the return for a refused path, a failed check and the
    // normal end.
    struct Restore {
        QByteArray value;
        ~Restore() { qputenv("XDG_CONFIG_HOME", value); }
    } restore{saved};
    try {
        writeAutostartEntry(AutostartEntryName, path);
    } catch (const FileError&) {
        return; // a path that no entry can hold
    }
    const QByteArray bytes = readBack(autostartEntryFile(AutostartEntryName));
    // Bytes that are not valid UTF-8 turn into replacement characters on the way in, so they come
    // back different.
    check(QString::fromUtf8(bytes).toUtf8() == bytes, "the entry is UTF-8");
    for (char c : bytes)
        check(c == '\n' || (quint8(c) >= 0x20 && c != 0x7f), "no control character");
    const QList<QByteArray> lines = bytes.split('\n');
    check(lines.size() == 6 && lines[5].isEmpty(), "five lines: no line was added");
    check(lines[0] == "[Desktop Entry]" && lines[1] == "Type=Application" &&
              lines[2] == "Name=Orvanta" && lines[3].startsWith("Exec=") &&
              lines[4] == "X-GNOME-Autostart-enabled=true",
          "the keys of an autostart entry");
    // Skips the five characters of "Exec=", whose presence was checked just above.
    const std::optional<QString> argument = execArgument(QString::fromUtf8(lines[3].mid(5)));
    // Has to come before the next check, which dereferences the optional.
    check(argument.has_value(), "Exec is one quoted argument");
    // Also catches a path changed by the encoding, such as one with an unpaired surrogate: the
    // writer must refuse it, not store something close to it.
    check(*argument == path, "Exec starts exactly the path written");
}

const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
        {"jpeg", jpegInput},         {"cursor", cursorInput},   {"autorun", autorunInput},
        {"settings", settingsInput}, {"profile", profileInput}, {"runvalue", runValueInput},
    };
    return all;
}

// Prepares the process once, before any entry runs. argc is taken by reference because
// QApplication keeps that reference, so the caller's variable must live as long as the
// application.
void setUpFuzzing(int& argc, char** argv) {
    // Set before the application is constructed, which is when Qt picks its platform; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* var :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = folder() + u'/' + QString::fromLatin1(var);
        QDir().mkpath(dir);
        // Owner-only access is what the XDG rules demand of the runtime folder.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
        qputenv(var, QFile::encodeName(dir));
    }
    // Made after folder() was first called, so it is destroyed before the temporary folder is
    // removed.
    static QApplication app(argc, argv);
    // With nobody to answer, a message or modal dialog would stall the run. Messages are dropped,
    // and showModal returns 0, the value of QDialog::Rejected.
    desktopHooks().messageBox = [](const QString&) {};
    desktopHooks().errorBox = [](const QString&) {};
    desktopHooks().showModal = [](QDialog*) { return 0; };
}

} // namespace orv::fuzz
