#include "setup/form3.h"

#include "platform/errors.h"
#include "platform/filewriter.h"
#include "platform/guard.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "settings/runvalue.h"
#include "setup/setupstate.h"
#include "setup/shortcut.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::setup {

TForm3* Form3 = nullptr;

namespace {

// A file of that name in the target, not a folder, is removed first; false when it stays.
bool clearForCopy(const QString& path) {
    if (!entryExists(path) || isRealFolder(path))
        return true;
    return ::unlink(QFile::encodeName(path).constData()) == 0;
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

// The content and the permission bits; true only when every byte has reached the target, so
// no half-written file passes for an installed one. A link among the folders below bound (the
// installation folder) is refused.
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
    try {
        // The name was cleared for the copy: a link put there since is not written through.
        FileWriter out(bound, to, st.st_mode & 0777, FileWriter::Naming::New);
        out.writeFrom(in, from);
        // Like the rest of an installation, left to the system to write back.
        out.commit(FileWriter::Flush::Later);
    } catch (const FileError&) {
        return false; // the run's rule: a file that cannot be copied stops it
    }
    return true;
}

} // namespace

TForm3::TForm3(QWidget* parent) : TDialogBase(parent) {
    const ProgressWindowParts parts = setUpProgressWindow(this, QStringLiteral("Инсталирую..."));
    Image1 = parts.image;
    ProgressBar1 = parts.bar;
    m_progress = std::make_unique<FileProgress>(this, ProgressBar1);
    Button1 = new QPushButton(QStringLiteral("Отмена"), this);
    Button1->setFont(boldFont(font(), 13));
    Button1->setGeometry((506 - 105) / 2, 50, 105, 30);
    Timer1 = new QTimer(this);
    Timer1->setInterval(400);

    connectGuarded(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connectGuarded(Timer1, &QTimer::timeout, this, &TForm3::Timer1Timer);
}

void TForm3::FormShow() {
    setWindowTitle(QStringLiteral("Инсталирую..."));
    Button1->setText(QStringLiteral("Отмена"));
    m_progress->reset();
    m_closeAfterRun = false;
    Timer1->start();
}

void TForm3::Timer1Timer() {
    Timer1->stop();
    if (SetupState.InstallDone)
        return;
    // However the run ends, a close asked for during it happens now.
    struct Running {
        TForm3& form;
        explicit Running(TForm3& f) : form(f) { form.m_running = true; }
        ~Running() {
            form.m_running = false;
            if (form.m_closeAfterRun) {
                form.m_closeAfterRun = false;
                form.TDialogBase::reject();
            }
        }
    } running(*this);

    SetupState.InstallOK = true;
    const QString data = joinPath(SetupState.SourceFolder, DataFolderName);
    const QString installFolder = installFolderOf(SetupState.TargetParent);
    const QString installedData = joinPath(installFolder, DataFolderName);
    if (!folderExists(SetupState.TargetParent) || !folderExists(SetupState.SourceFolder) ||
        !folderExists(data) || sameTree(data, installedData)) {
        SetupState.InstallOK = false; // nothing to install, or nowhere to: no installation
    } else {
        m_progress->setTotal(folderSize(data));
        QDir().mkdir(installFolder);
        SetupState.InstallOK = folderExists(installFolder);
    }
    if (SetupState.InstallOK) {
        const QString save = joinPath(installFolder, SaveFolderName);
        QDir().mkdir(installedData);
        QDir().mkdir(save);
        // Without its Save folder the program could keep no profile.
        SetupState.InstallOK = folderExists(save);

        if (fileExists(joinPath(data, ProgramFileName))) {
            CopyProgramFile(data, installFolder, ProgramFileName);
            CopyProgramFile(data, installFolder, UninstallFileName);
        }
        if (SetupState.InstallOK)
            SetupState.InstallOK = CopyTree(data, installedData);
        if (SetupState.InstallOK) {
            for (const QString& program : {ProgramFileName, UninstallFileName})
                CreateShortcut(QStringLiteral("Programs"), joinPath(installFolder, program),
                               QString(), program, MenuFolderName, installFolder);
        }
        if (SetupState.InstallOK && RunValueExists(RunValueName))
            DeleteRunValue(RunValueName);
        if (SetupState.InstallOK && SetupState.AutorunWanted)
            WriteRunValue(RunValueName, joinPath(installFolder, ProgramFileName));
    }
    m_progress->finish();
    setWindowTitle(SetupState.InstallOK ? QStringLiteral("Инсталяция завершена")
                                        : QStringLiteral("Инсталяция невозможна"));
    Button1->setText(QStringLiteral("Готово"));
}

void TForm3::CopyProgramFile(const QString& dataFolder, const QString& installFolder,
                             const QString& name) {
    // A failed step is not made good by a later one: nothing more is changed.
    if (!SetupState.InstallOK)
        return;
    SetupState.InstallOK =
        CopyFileShown(joinPath(dataFolder, name), joinPath(installFolder, name), name);
}

bool TForm3::CopyFileShown(const QString& from, const QString& to, const QString& name) {
    if (!clearForCopy(to))
        return false;
    m_progress->working(QStringLiteral("Копирую ") + name + QStringLiteral("..."));
    const bool ok = copyFileContent(installFolderOf(SetupState.TargetParent), from, to);
    m_progress->fileDone(fileSizeOf(from));
    return ok;
}

bool TForm3::CopyTree(const QString& source, const QString& target) {
    // A cancel is seen as the next folder is entered; what is there then is not complete.
    if (SetupState.InstallDone)
        return false;
    bool listed = false;
    const QStringList names = folderEntries(source, &listed);
    if (!listed)
        return false;
    for (const QString& name : names) {
        const QString from = joinPath(source, name);
        const QString to = joinPath(target, name);
        bool ok = true;
        if (isRealFolder(from)) {
            if (!isRealFolder(to))
                ok = QDir().mkdir(to);
            ok = ok && CopyTree(from, to);
        } else if (fileExists(from)) {
            // The program files reach the installation folder itself, never its Data.
            if (name == ProgramFileName || name == UninstallFileName)
                ok = clearForCopy(to);
            else
                ok = CopyFileShown(from, to, name);
        }
        if (!ok)
            return false;
    }
    return true;
}

void TForm3::Button1Click() {
    if (SetupState.InstallOK)
        SetupState.InstallDone = true;
    close();
}

void TForm3::reject() {
    if (m_running) {
        m_closeAfterRun = true;
        return;
    }
    TDialogBase::reject();
}

} // namespace orv::setup
