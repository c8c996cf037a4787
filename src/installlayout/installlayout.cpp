/*
 * Finds the user's shell folders, measures trees on disk and shows the byte progress of a long
 * walk over a background picture. The measuring looks at entries with lstat, so links are not
 * followed and a link back to a parent cannot make it endless. For progress, a caller gives the
 * total with setTotal, then calls working before each file and fileDone after it; both redraw only
 * when due() allows. setTotal, reset and finish redraw at once.
 */
#include "installlayout/installlayout.h"

#include "autostart/autostartentry.h"
#include "platform/jpeg.h"
#include "platform/paths.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QRegularExpression>
#include <algorithm>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orv {

// A relative value is ignored as if the variable were not set.
QString xdgDataHome() {
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!data.isEmpty() && QDir::isAbsolutePath(data))
        return QDir::cleanPath(data);
    return joinPath({QDir::homePath(), QStringLiteral(".local"), QStringLiteral("share")});
}

// XDG_DESKTOP_DIR of user-dirs.dirs, which sits beside the autostart folder in the user's
// configuration folder; ~/Desktop without one.
static QString desktopFolder() {
    const QString home = QDir::homePath();
    QFile dirs(joinPath(QFileInfo(autostartFolder()).path(), QStringLiteral("user-dirs.dirs")));
    if (dirs.open(QIODevice::ReadOnly)) {
        static const QRegularExpression line(QStringLiteral("^XDG_DESKTOP_DIR=\"(.*)\"\\s*$"));
        for (const QByteArray& raw : dirs.readAll().split('\n')) {
            const QRegularExpressionMatch m = line.match(QString::fromUtf8(raw));
            if (!m.hasMatch())
                continue;
            QString path = m.captured(1);
            // The five characters of $HOME are replaced by the home folder: "$HOME/Desk" becomes
            // home plus "/Desk". A path that is still relative after this is passed over and the
            // search goes on with the next line.
            if (path.startsWith(QStringLiteral("$HOME")))
                path = home + path.mid(5);
            if (QDir::isAbsolutePath(path))
                return QDir::cleanPath(path);
        }
    }
    return joinPath(home, QStringLiteral("Desktop"));
}

QString shellFolder(const QString& location) {
    if (location == QStringLiteral("Programs") || location == QStringLiteral("Start Menu"))
        return joinPath(xdgDataHome(), QStringLiteral("applications"));
    if (location == QStringLiteral("Startup"))
        return autostartFolder();
    if (location == QStringLiteral("Desktop"))
        return desktopFolder();
    return QString();
}

// --- the walk over a tree ------------------------------------------------------------------

// Paths are handled as the file system spells them, so a name the locale cannot decode is
// still found.
static bool lstatOf(const QString& path, struct stat& st) {
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool isRealFolder(const QString& path) {
    struct stat st;
    return lstatOf(path, st) && S_ISDIR(st.st_mode);
}

qint64 fileSizeOf(const QString& path) {
    struct stat st;
    return lstatOf(path, st) && S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
}

static std::vector<std::string> namesIn(const std::string& folder, bool* ok) {
    std::vector<std::string> names;
    const bool read =
        visitEntries(folder.c_str(), [&](const char* name, bool) { names.emplace_back(name); });
    if (ok)
        *ok = read;
    // Sorting the raw bytes gives the same order on every run, whatever order the file system
    // lists the names in and whatever the locale.
    std::sort(names.begin(), names.end());
    return names;
}

QStringList folderEntries(const QString& folder, bool* ok) {
    QStringList out;
    for (const std::string& n : namesIn(QFile::encodeName(folder).toStdString(), ok))
        out << QFile::decodeName(QByteArray::fromStdString(n));
    return out;
}

// Works on undecoded names all the way down. The skipped name is compared at each level, before
// the entry is examined, and an empty one skips nothing. A 100-byte file, a link and a subfolder
// holding 50 bytes add up to 150.
static qint64 sizeBelow(const std::string& folder, const std::string& skip) {
    qint64 sum = 0;
    for (const std::string& name : namesIn(folder, nullptr)) {
        if (!skip.empty() && name == skip)
            continue;
        const std::string path = folder + '/' + name;
        struct stat st;
        // An entry that vanished since the listing, or cannot be examined, adds nothing.
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            sum += sizeBelow(path, skip);
        else if (S_ISREG(st.st_mode))
            sum += st.st_size;
    }
    return sum;
}

qint64 folderSize(const QString& folder, const QString& skipName) {
    return sizeBelow(QFile::encodeName(folder).toStdString(),
                     QFile::encodeName(skipName).toStdString());
}

// --- progress --------------------------------------------------------------------------

// The bar runs over a fixed number of steps; bytes are mapped onto them.
static constexpr int BarSteps = 10000;

FileProgress::FileProgress(QWidget* window, QProgressBar* bar) : m_window(window), m_bar(bar) {
    m_bar->setRange(0, BarSteps);
    reset();
}

void FileProgress::reset() {
    m_total = 0;
    m_done = 0;
    m_title.clear();
    // Lets the first file of the next walk show its title without waiting out the pace.
    m_shownOnce = false;
    showNow();
}

void FileProgress::setTotal(qint64 bytes) {
    m_total = std::max<qint64>(bytes, 0);
    showNow();
}

void FileProgress::working(const QString& title) {
    // The title is kept even when it is too early to show it, so the next redraw shows the latest
    // one.
    m_title = title;
    if (due())
        showNow();
}

void FileProgress::fileDone(qint64 bytes) {
    m_done += std::max<qint64>(bytes, 0);
    if (due())
        showNow();
    // Runs for each file, redrawn or not, so that clicks are answered. Their handlers run inside
    // this call, and the caller may find its own state changed when fileDone returns.
    QCoreApplication::processEvents();
}

// A true answer also starts the next interval, so ask only when a redraw follows. After a redraw
// at 1000 ms, 1039 is refused and 1040 allowed.
bool FileProgress::due() {
    const qint64 t = now().toMSecsSinceEpoch();
    if (m_shownOnce && t - m_shownAt < PaceMs)
        return false;
    m_shownOnce = true;
    m_shownAt = t;
    return true;
}

void FileProgress::finish() {
    // An empty title makes showNow leave the window's title alone, so the last file name cannot
    // overwrite what the caller sets.
    m_title.clear();
    showNow();
}

void FileProgress::showNow() {
    // Files may have grown since the total was taken; the bar then stays full instead of passing
    // its range.
    const qint64 done = std::min(m_done, m_total);
    // Multiplied in 64 bits before dividing, or the fraction would be lost: 3 GiB of 4 GiB gives
    // step 7500. Without a total the bar stays empty.
    m_bar->setValue(m_total > 0 ? int(done * BarSteps / m_total) : 0);
    if (!m_title.isEmpty())
        m_window->setWindowTitle(m_title);
}

// --- background ----------------------------------------------------------------------------

QWidget* addBackground(QWidget* window) {
    auto* image = new QLabel(window);
    image->setObjectName(QStringLiteral("background"));
    image->setGeometry(window->rect());
    image->setAutoFillBackground(true);
    QPalette ground = image->palette();
    ground.setColor(QPalette::Window, QColor(4, 10, 40));
    image->setPalette(ground);
    image->lower();
    const QString picture =
        joinPath({executableFolder(), DataFolderName, QStringLiteral("Setup.jpg")});
    if (fileExists(picture))
        guarded([&] {
            // Scaled once to the window: the bar repaints over it after every file.
            image->setPixmap(QPixmap::fromImage(readJpeg(picture).scaled(
                window->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        });
    return image;
}

ProgressWindowParts setUpProgressWindow(QDialog* window, const QString& title) {
    window->setWindowTitle(title);
    makeFixedDialog(window);
    // The size must be fixed before addBackground, which takes the geometry and the scaling of the
    // picture from the window once.
    window->setFixedSize(506, 92);
    QWidget* image = addBackground(window);
    auto* bar = new QProgressBar(window);
    bar->setGeometry(16, 10, 473, 25);
    bar->setTextVisible(false);
    return {image, bar};
}

} // namespace orv
