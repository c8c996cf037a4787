#include "widgets/desktop.h"

#include "platform/systemerror.h"
#include "widgets/windowhelpers.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <cerrno>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orv {

DesktopHooks& desktopHooks() {
    static DesktopHooks hooks;
    return hooks;
}

static QString title() {
    return QApplication::applicationName().isEmpty() ? QStringLiteral("Orvanta")
                                                     : QApplication::applicationName();
}

// A text can carry a name the user never typed (a file name, a name read from a file): a
// box holds at most MaxLines lines of at most MaxLineLength characters, a longer line keeps
// its start and its end (where a path has its file name) around "…".
static constexpr qsizetype MaxLineLength = 300;
static constexpr qsizetype MaxLines = 30;

static QString elided(const QString& text) {
    const QString ellipsis = QStringLiteral("…");
    // The line breaks of the first lines only: a text of a million lines is not split whole.
    QStringList lines;
    qsizetype at = 0;
    while (lines.size() <= MaxLines) {
        const qsizetype end = text.indexOf(u'\n', at);
        lines << text.mid(at, end < 0 ? -1 : end - at);
        if (end < 0)
            break;
        at = end + 1;
    }
    if (lines.size() > MaxLines) {
        lines.resize(MaxLines - 1);
        lines << ellipsis;
    }
    const qsizetype tail = MaxLineLength / 3;
    for (QString& line : lines) {
        if (line.size() <= MaxLineLength)
            continue;
        qsizetype head = MaxLineLength - tail - 1, from = line.size() - tail;
        // Never half of a character outside the basic plane.
        if (line[head].isLowSurrogate())
            --head;
        if (line[from].isLowSurrogate())
            ++from;
        line = line.left(head) + ellipsis + line.mid(from);
    }
    return lines.join(u'\n');
}

std::unique_ptr<QMessageBox> makeBox(BoxKind kind, const QString& text) {
    const QMessageBox::Icon icon = kind == BoxKind::Error      ? QMessageBox::Critical
                                   : kind == BoxKind::Question ? QMessageBox::Question
                                                               : QMessageBox::NoIcon;
    auto box = std::make_unique<QMessageBox>(
        icon, title(), elided(text),
        kind == BoxKind::Question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText); // a name that looks like markup is shown as typed
    if (kind == BoxKind::Question) {
        box->button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
        box->button(QMessageBox::No)->setText(QStringLiteral("Нет"));
        box->setDefaultButton(QMessageBox::No);
    }
    return box;
}

void messageBox(const QString& text) {
    if (desktopHooks().messageBox)
        return desktopHooks().messageBox(elided(text));
    const auto box = makeBox(BoxKind::Message, text);
    const KeepShown kept(box.get());
    box->exec();
}

void errorBox(const QString& text) {
    if (desktopHooks().errorBox)
        return desktopHooks().errorBox(elided(text));
    const auto box = makeBox(BoxKind::Error, text);
    const KeepShown kept(box.get());
    box->exec();
}

bool confirmBox(const QString& text) {
    if (desktopHooks().confirmBox)
        return desktopHooks().confirmBox(elided(text));
    const auto box = makeBox(BoxKind::Question, text);
    const KeepShown kept(box.get());
    return box->exec() == QMessageBox::Yes;
}

int showModal(QDialog* dialog) {
    if (desktopHooks().showModal)
        return desktopHooks().showModal(dialog);
    const KeepShown kept(dialog);
    return dialog->exec();
}

QString cannotOpenMessage(const QString& target, const QString& reason) {
    return QStringLiteral("Не удаётся открыть «%1»:\n%2.").arg(target, reason);
}

namespace {

// What xdg-open's exit status says about the target; empty when it was opened.
QString openerExitReason(int status) {
    if (!WIFEXITED(status))
        return QStringLiteral("программа xdg-open прервана (сигнал %1)").arg(WTERMSIG(status));
    switch (WEXITSTATUS(status)) {
    case 0:
        return QString();
    case 2:
        return QStringLiteral("такого файла или папки нет");
    case 3:
        return QStringLiteral("в системе нет программы, которая открывает файлы этого вида");
    case 4:
        return QStringLiteral("программа для файлов этого вида не смогла его открыть");
    default:
        return QStringLiteral("программа xdg-open завершилась с кодом %1").arg(WEXITSTATUS(status));
    }
}

// An opener still running after the wait runs the program it chose for the target and waits
// for it: it is looked at now and then until it ends, so that it leaves no zombie behind. How
// it ends then tells nothing about the opening (the user closed that program), and it is
// never ended by us, so what it shows stays open after the program ends.
class RunningOpener : public QObject {
public:
    explicit RunningOpener(pid_t pid) : QObject(qApp), m_pid(pid), m_timer(new QTimer(this)) {
        m_timer->setInterval(500);
        QObject::connect(m_timer, &QTimer::timeout, this, [this] {
            const pid_t r = ::waitpid(m_pid, nullptr, WNOHANG);
            if (r == 0 || (r < 0 && errno == EINTR))
                return;
            m_timer->stop();
            deleteLater();
        });
        m_timer->start();
    }

private:
    pid_t m_pid;
    QTimer* m_timer;
};

// A desktop's opener hands the target on and ends; one that is still running after this
// long (xdg-open without a desktop of its own) runs the program it chose.
constexpr int OpenerWaitMs = 1000;

// Starts xdg-open for the target in the user's home folder and waits for it a short time.
// Why nothing opens, or empty when the opener started.
QString startOpener(const QString& target) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QStringLiteral("в системе нет программы xdg-open, которой открываются файлы и "
                              "папки (пакет xdg-utils)");
    if (target.startsWith(u'-'))
        return QStringLiteral("это не имя файла и не адрес");
    QString home = QDir::homePath();
    if (!QFileInfo(home).isDir())
        home = QStringLiteral("/");
    const QByteArray program = QFile::encodeName(opener);
    const QByteArray argument = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(home);
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(argument.constData()),
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return QStringLiteral("программа xdg-open не запускается: %1").arg(systemErrorText(error));

    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return openerExitReason(status);
        if (r < 0 && errno != EINTR)
            return QString(); // no child of ours any more: nothing is known against it
        if (waited.elapsed() >= OpenerWaitMs)
            break;
        ::usleep(10'000);
    }
    new RunningOpener(pid);
    return QString();
}

} // namespace

bool shellOpen(const QString& target) {
    // A name is given to the opener whole: it starts in another folder.
    const QString given =
        target.contains(QStringLiteral("://")) ? target : QFileInfo(target).absoluteFilePath();
    const QString reason =
        desktopHooks().shellOpen ? desktopHooks().shellOpen(given) : startOpener(given);
    if (reason.isEmpty())
        return true;
    messageBox(cannotOpenMessage(given, reason));
    return false;
}

bool shellStart(const QString& program, const QString& workingFolder) {
    const bool started = desktopHooks().shellStart
                             ? desktopHooks().shellStart(program, workingFolder)
                             : QProcess::startDetached(program, {}, workingFolder);
    if (!started)
        messageBox(QStringLiteral("Не удаётся запустить программу «%1».").arg(program));
    return started;
}

void setCursorPos(const QPoint& global) {
    if (desktopHooks().setCursorPos)
        return desktopHooks().setCursorPos(global);
    QCursor::setPos(global);
}

QDateTime now() {
    return desktopHooks().now ? desktopHooks().now() : QDateTime::currentDateTime();
}

QTranslator* loadQtRussianTexts() {
    auto* translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        return translator;
    delete translator;
    // Not worth a box: the program works, only Qt's own texts stay English.
    std::fprintf(stderr, "%s\n",
                 qPrintable(QStringLiteral("Перевод Qt «qtbase_ru» не найден (пакет "
                                           "qt6-translations-l10n): тексты Qt останутся "
                                           "английскими.")));
    return nullptr;
}

} // namespace orv
