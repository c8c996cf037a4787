#include "setup/installprogress.h"

#include "autostart/autostartentry.h"
#include "platform/errors.h"
#include "platform/filewriter.h"
#include "platform/paths.h"
#include "platform/systemerror.h"
#include "setup/installerstate.h"
#include "setup/menuentry.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::setup {

InstallProgress* installProgress = nullptr;

namespace {

// A file of that name in the target, not a folder, is removed first; false when it stays.
bool clearForCopy(const QString& path) {
    if (!entryExists(path) || isRealFolder(path))
        return true;
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

const QString InstallImpossible = QStringLiteral("Инсталляция невозможна");

[[noreturn]] void fail(const QString& reason) {
    throw FileError(reason);
}

// clearForCopy, or the reason it could not make room.
void replaceable(const QString& path) {
    if (!clearForCopy(path))
        fail(
            QStringLiteral("Не удаётся заменить файл «%1»: %2.").arg(path, systemErrorText(errno)));
}

// A folder of our own at that place: one there is kept, a link is no folder.
void makeFolder(const QString& path) {
    if (isRealFolder(path))
        return;
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
        fail(
            QStringLiteral("Не удаётся создать папку «%1»: %2.").arg(path, systemErrorText(errno)));
}

// The user's own folder and any missing folder above it, made as the XDG rules ask (0700).
void makeUserFolder(const QString& path) {
    if (folderExists(path) || path.isEmpty() || path == QStringLiteral("/"))
        return;
    makeUserFolder(QFileInfo(path).path());
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0) {
        const int error = errno;
        if (!folderExists(path)) // made meanwhile by another program: that is as good
            fail(QStringLiteral("Не удаётся создать папку «%1»: %2.")
                     .arg(path, systemErrorText(error)));
    }
}

// The path with its links resolved as far as it exists; the rest as given.
QString resolvedPath(const QString& path) {
    QString existing = QDir::cleanPath(path);
    QString rest;
    while (!entryExists(existing) && existing != QStringLiteral("/")) {
        rest = joinPath(QFileInfo(existing).fileName(), rest);
        existing = QFileInfo(existing).path();
    }
    return joinPath(QFileInfo(existing).canonicalFilePath(), rest);
}

bool within(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + u'/');
}

// An installation whose Data is the source's Data, or lies in it or around it, would copy a
// tree into itself without end or replace a file by itself.
bool sameTree(const QString& source, const QString& target) {
    const QString a = resolvedPath(source), b = resolvedPath(target);
    return within(a, b) || within(b, a);
}

// The content and the permission bits; false when the source cannot be read. A write that
// fails raises the writer's FileError with the reason, and no half-written file passes for an
// installed one. A link among the folders below bound (the installation folder) is refused.
bool copyFileContent(const QString& bound, const QString& from, const QString& to) {
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return false;
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The name was cleared for the copy: a link put there since is not written through.
    FileWriter out(bound, to, st.st_mode & 0777, FileWriter::Naming::New);
    out.writeFrom(in, from);
    // Like the rest of an installation, left to the system to write back.
    out.commit(FileWriter::Flush::Later);
    return true;
}

} // namespace

InstallProgress::InstallProgress(QWidget* parent) : DialogBase(parent) {
    const ProgressWindowParts parts = setUpProgressWindow(this, QStringLiteral("Инсталлирую..."));
    m_background = parts.image;
    m_progressBar = parts.bar;
    m_progress = std::make_unique<FileProgress>(this, m_progressBar);
    m_closeButton = new QPushButton(QStringLiteral("Отмена"), this);
    m_closeButton->setFont(boldFont(font(), 13));
    m_closeButton->setGeometry((506 - 105) / 2, 50, 105, 30);
    m_startTimer = new QTimer(this);
    m_startTimer->setInterval(400);

    connectGuarded(m_closeButton, &QPushButton::clicked, this, &InstallProgress::closeOrCancel);
    connectGuarded(m_startTimer, &QTimer::timeout, this, &InstallProgress::runInstallation);
}

void InstallProgress::onShown() {
    setWindowTitle(QStringLiteral("Инсталлирую..."));
    m_closeButton->setText(QStringLiteral("Отмена"));
    m_progress->reset();
    m_closeAfterRun = false;
    m_startTimer->start();
}

void InstallProgress::runInstallation() {
    m_startTimer->stop();
    if (installerState.InstallDone)
        return;
    // However the run ends, its outcome is shown, and a close asked for during it happens
    // now; only a run that went through every step is a success.
    struct Running {
        InstallProgress& window;
        bool completed = false;
        explicit Running(InstallProgress& w) : window(w) { window.m_running = true; }
        ~Running() {
            window.m_running = false;
            installerState.InstallOK = completed;
            window.m_progress->finish();
            window.setWindowTitle(completed ? QStringLiteral("Инсталляция завершена")
                                            : InstallImpossible);
            window.m_closeButton->setText(QStringLiteral("Готово"));
            if (window.m_closeAfterRun) {
                window.m_closeAfterRun = false;
                window.DialogBase::reject();
            }
        }
    } running(*this);

    installerState.InstallOK = true; // during the run "Отмена" ends the installer
    try {
        Install();
    } catch (const Error& e) {
        throw Error(InstallImpossible + u'\n' + e.message());
    }
    running.completed = true;
}

void InstallProgress::Install() {
    const QString data = joinPath(installerState.SourceFolder, DataFolderName);
    const QString installFolder = installFolderOf(installerState.TargetParent);
    const QString installedData = joinPath(installFolder, DataFolderName);
    const QString save = joinPath(installFolder, SaveFolderName);

    // Everything that can be known before the first change is looked at first.
    if (!folderExists(data))
        fail(QStringLiteral("Нет папки «%1», из которой устанавливается программа.").arg(data));
    for (const QString& program : {ProgramFileName, UninstallFileName})
        if (!fileExists(joinPath(data, program)))
            fail(QStringLiteral("В папке «%1» нет программы «%2».").arg(data, program));
    if (!desktopEntryCanHold(installFolder))
        fail(QStringLiteral("Путь «%1» содержит знаки, которые пункт меню не может хранить.")
                 .arg(installFolder));
    if (sameTree(data, installedData))
        fail(QStringLiteral("Папка «%1» совпадает с папкой, из которой устанавливается "
                            "программа, или лежит в ней.")
                 .arg(installFolder));
    // A fresh account may have no ~/.local/share yet; a folder the user chose must exist.
    if (installerState.TargetParent == defaultTargetParent())
        makeUserFolder(installerState.TargetParent);
    if (!folderExists(installerState.TargetParent))
        fail(QStringLiteral("Нет папки «%1».").arg(installerState.TargetParent));

    m_progress->setTotal(folderSize(data));
    if (!folderExists(installFolder))
        makeFolder(installFolder);
    makeFolder(installedData);
    // Without its Save folder the program could keep no profile.
    if (!folderExists(save))
        makeFolder(save);

    CopyProgramFile(data, installFolder, ProgramFileName);
    CopyProgramFile(data, installFolder, UninstallFileName);
    CopyTree(data, installedData);

    StopIfCancelled(installFolder);
    for (const QString& program : {ProgramFileName, UninstallFileName})
        if (!CreateShortcut(QStringLiteral("Programs"), joinPath(installFolder, program), QString(),
                            program, MenuFolderName, installFolder))
            fail(QStringLiteral("Не удаётся записать пункт меню «%1».")
                     .arg(joinPath({shellFolder(QStringLiteral("Programs")), MenuFolderName,
                                    linkFileName(program)})));
    if (autostartEntryExists(AutostartEntryName))
        deleteAutostartEntry(AutostartEntryName);
    if (installerState.AutorunWanted)
        writeAutostartEntry(AutostartEntryName, joinPath(installFolder, ProgramFileName));
}

void InstallProgress::StopIfCancelled(const QString& installFolder) {
    if (installerState.InstallDone)
        fail(QStringLiteral("Установка отменена; в папке «%1» остались уже скопированные файлы.")
                 .arg(installFolder));
}

void InstallProgress::CopyProgramFile(const QString& dataFolder, const QString& installFolder,
                                      const QString& name) {
    CopyFileShown(joinPath(dataFolder, name), joinPath(installFolder, name), name);
}

void InstallProgress::CopyFileShown(const QString& from, const QString& to, const QString& name) {
    // The cancel is seen before every file, so nothing is copied after it.
    StopIfCancelled(installFolderOf(installerState.TargetParent));
    replaceable(to);
    m_progress->working(QStringLiteral("Копирую ") + name + QStringLiteral("..."));
    const bool ok = copyFileContent(installFolderOf(installerState.TargetParent), from, to);
    m_progress->fileDone(fileSizeOf(from));
    if (!ok)
        fail(QStringLiteral("Не удаётся скопировать файл «%1» в «%2».").arg(from, to));
}

void InstallProgress::CopyTree(const QString& source, const QString& target) {
    bool listed = false;
    const QStringList names = folderEntries(source, &listed);
    if (!listed)
        fail(QStringLiteral("Не удаётся прочитать папку «%1».").arg(source));
    for (const QString& name : names) {
        const QString from = joinPath(source, name);
        const QString to = joinPath(target, name);
        if (isRealFolder(from)) {
            makeFolder(to);
            CopyTree(from, to);
        } else if (fileExists(from)) {
            // The program files reach the installation folder itself, never its Data.
            if (name == ProgramFileName || name == UninstallFileName)
                replaceable(to);
            else
                CopyFileShown(from, to, name);
        }
    }
}

void InstallProgress::closeOrCancel() {
    if (installerState.InstallOK)
        installerState.InstallDone = true;
    close();
}

void InstallProgress::reject() {
    if (m_running) {
        m_closeAfterRun = true;
        return;
    }
    DialogBase::reject();
}

} // namespace orv::setup
