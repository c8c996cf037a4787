#pragma once
// What the installer and the uninstaller share: the names of the installed layout, the
// user's shell folders, the walk over an installed tree, the byte progress of their bars
// and their background picture.

#include "platform/paths.h"

#include <QString>
#include <QStringList>

class QDialog;
class QProgressBar;
class QWidget;

namespace orv {

inline const QString ProgramFileName = QStringLiteral("Orvanta");
inline const QString UninstallFileName = QStringLiteral("UnInstall");
inline const QString InstallFolderName = QStringLiteral("Orvanta 1.0");
inline const QString MenuFolderName = QStringLiteral("Orvanta 1.0");

// $XDG_DATA_HOME (default ~/.local/share): where a user's programs are installed.
QString xdgDataHome();
// The folder a shell location names: "Programs" and "Start Menu" are the menu folder
// $XDG_DATA_HOME/applications, "Startup" the autostart folder, "Desktop" the XDG desktop
// folder. "SendTo", "Favorites" and any other name have none: empty.
QString shellFolder(const QString& location);

// Entries as they are on disk: a symbolic link is never taken for what it points to.
bool isRealFolder(const QString& path);
// Every entry of a folder but "." and "..", hidden ones included, in name order; empty
// when it cannot be listed (ok, when given, then says false).
QStringList folderEntries(const QString& folder, bool* ok = nullptr);
// The size of a regular file, 0 for anything else (a link counts 0, as in folderSize).
qint64 fileSizeOf(const QString& path);

// Bytes of all regular files below the folder, 64-bit, so a tree beyond 2 GiB is counted
// right. An entry named skipName (file or folder, at any depth) is left out with all it
// holds. A folder that cannot be listed counts 0.
qint64 folderSize(const QString& folder, const QString& skipName = QString());

// The status line (the window's title) and the byte bar of a long file walk, run on the UI
// thread. Showing either costs a round trip to the display, more than copying a small file,
// so during the walk they are shown at most every PaceMs; showNow shows the latest state.
// The bar's total may pass what its int range holds.
class FileProgress {
public:
    static constexpr qint64 PaceMs = 40;
    FileProgress(QWidget* window, QProgressBar* bar);
    void reset(); // empty bar, no total, shown at once
    void setTotal(qint64 bytes);
    // The title naming the file about to be handled.
    void working(const QString& title);
    // That file's bytes are done; then the window is kept alive (repaints, button clicks).
    void fileDone(qint64 bytes);
    void showNow();
    // The bar as it stands at the end; the caller's own title follows.
    void finish();
    qint64 total() const { return m_total; }
    qint64 done() const { return m_done; }

private:
    bool due();
    QWidget* m_window;
    QProgressBar* m_bar;
    qint64 m_total = 0;
    qint64 m_done = 0;
    QString m_title;
    qint64 m_shownAt = 0;
    bool m_shownOnce = false;
};

// The installer's picture ("Setup.jpg" of the Data folder beside the running program),
// stretched over the whole window as its lowest child. A missing picture leaves the dark
// ground alone; a damaged one is reported.
QWidget* addBackground(QWidget* window);

// The progress window both programs show: a fixed 506 x 92 with the background and a
// smooth bar of 473 x 25 at the top, without text.
struct ProgressWindowParts {
    QWidget* image;
    QProgressBar* bar;
};
ProgressWindowParts setUpProgressWindow(QDialog* window, const QString& title);

} // namespace orv
