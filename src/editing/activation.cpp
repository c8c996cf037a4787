#include "editing/activation.h"

#include "editing/documents.h"
#include "platform/paths.h"
#include "session/navigator.h"
#include "session/programstate.h"
#include "settings/settingsdialog.h"
#include "store/dataset.h"
#include "store/layout.h"
#include "store/objects.h"
#include "widgets/desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace orv {

namespace {

// Started rather than opened: a file we may execute that the system can run itself. An
// executable bit alone is not enough (a memory stick marks every file executable).
bool isProgramFile(const QFileInfo& file) {
    if (!file.isFile() || !file.isExecutable())
        return false;
    QFile f(file.filePath());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(4);
    return head == QByteArrayLiteral("\x7f"
                                     "ELF") ||
           head.startsWith("#!");
}

// A typed web address in the form the desktop opens; empty when the text is none.
QString webAddress(const QString& text) {
    if (text.contains(QStringLiteral("://")))
        return text;
    if (text.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        return QStringLiteral("http://") + text;
    return QString();
}

bool openDocument(const QString& objectFolder, const QString& name) {
    const QString file = documentFile(objectFolder, name);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    shellOpen(file);
    return true;
}

// The object's program or file as its row names it: the name in the working folder (the
// stored folder, taken against the object's folder; the object's folder when none is
// stored). An executable program is started there; a file, folder or web address is
// opened by the desktop; a bare name is looked for on the search path.
void startProgramOrFile(const QString& objectFolder, const QString& activatePath,
                        const QString& activateName) {
    const QString work = QDir::cleanPath(QDir(objectFolder).filePath(activatePath));
    const QFileInfo target(QDir(work), activateName);
    const QString path = QDir::cleanPath(target.absoluteFilePath());
    if (target.exists()) {
        if (isProgramFile(target))
            shellStart(path, work);
        else
            shellOpen(path);
        return;
    }
    if (const QString address = webAddress(activateName); !address.isEmpty()) {
        shellOpen(address);
        return;
    }
    // A program found on the search path, as the shell would find it; never a command line.
    if (!activateName.contains(QLatin1Char('/'))) {
        const QString program = QStandardPaths::findExecutable(activateName);
        if (!program.isEmpty()) {
            shellStart(program, work);
            return;
        }
    }
    // Where the desktop would say nothing, the user learns why nothing opened.
    messageBox(cannotOpenMessage(path, QStringLiteral("такого файла или папки нет")));
}

// From the strongest kind the mode allows down to the folder: the first that exists and
// that the settings allow is opened. False when nothing was.
bool openStrongest(ActivationMode mode, DataSet& row, const QString& folder) {
    const SettingsDialog& settings = *settingsDialog;
    const QString name = row.fieldText(col::ActivateName);
    if (mode == ActivationMode::FromProgram && settings.mayStartProgram() && !name.isEmpty()) {
        startProgramOrFile(folder, row.fieldText(col::ActivatePath), name);
        return true;
    }
    if (mode >= ActivationMode::FromDocument1 && settings.mayOpenDocument1() &&
        openDocument(folder, row.fieldText(col::ConnectDoc1)))
        return true;
    if (mode >= ActivationMode::FromDocument2 && settings.mayOpenDocument2() &&
        openDocument(folder, row.fieldText(col::ConnectDoc2)))
        return true;
    if (mode >= ActivationMode::FromFolder && settings.mayOpenFolder()) {
        shellOpen(folder);
        return true;
    }
    return false;
}

} // namespace

void activateCurrentObject(ActivationMode mode) {
    DataSet& table = navigator().table();
    if (!locateObject(table, State.CurrentObjectID))
        return;
    // The centre object's folder, which every rebuild also makes the current directory.
    if (openStrongest(mode, table, objectFolder(State.CurrentObjectID)))
        State.RecentreCursor = true;
}

} // namespace orv
