#include "store/journal.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "store/database.h"
#include "store/folders.h"
#include "store/layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <array>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orv {

namespace {

const QString Header = QStringLiteral("orvanta-journal 1");
constexpr qint64 JournalLimit = 64ll << 20;

void point(const char* where) {
    if (auto& hook = JournaledChange::pointHook())
        hook(where);
}

void syncPath(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

qint64 stampOf(Database& db) {
    Statement st(db, QStringLiteral("PRAGMA user_version"));
    st.step();
    return st.integer(0);
}

// Paths in the journal are relative: to the profile folder, and to the Save folder for a
// copy's source. A part that could leave them makes the journal untrusted.
QString relativeTo(const QString& base, const QString& path) {
    const QString rel = QDir(base).relativeFilePath(path);
    if (rel.isEmpty() || rel.startsWith(QStringLiteral("..")) || QDir::isAbsolutePath(rel))
        throw FileError(QStringLiteral("Папка «%1» лежит не внутри «%2».").arg(path, base));
    return rel;
}

QString resolvedIn(const QString& base, const QString& rel) {
    for (const QString& part : rel.split(u'/'))
        if (part.isEmpty() || part == u'.' || part == QStringLiteral(".."))
            throw FileError(QStringLiteral("Журнал изменений в «%1» повреждён.").arg(base));
    return joinPath(base, rel);
}

struct JournalData {
    qint64 stamp = 0;
    QString what;
    std::vector<std::array<QString, 3>> steps; // kind, from, to
    size_t progress = 0;                       // steps known to be done, in order
};

JournalData readJournal(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > JournalLimit)
        throw FileError(QStringLiteral("Не удаётся прочитать журнал «%1».").arg(file));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    JournalData j;
    bool ok = lines.size() >= 3 && lines[0] == Header && lines[1].startsWith(u"stamp\t") &&
              lines[2].startsWith(u"what\t");
    if (ok) {
        j.stamp = lines[1].mid(6).toLongLong(&ok);
        j.what = lines[2].mid(5);
    }
    for (qsizetype i = 3; ok && i < lines.size(); ++i) {
        if (lines[i] == u"done") {
            ++j.progress;
            continue;
        }
        const QStringList parts = lines[i].split(u'\t');
        ok = j.progress == 0 && parts.size() == 3 &&
             (parts[0] == u"rename" || parts[0] == u"copy" || parts[0] == u"remove");
        if (ok)
            j.steps.push_back({parts[0], parts[1], parts[2]});
    }
    if (!ok || j.progress > j.steps.size())
        throw FileError(QStringLiteral("Журнал изменений «%1» повреждён.").arg(file));
    return j;
}

// The folder paths of a step, checked to lie where a step may reach.
struct Paths {
    QString from, to;
};
Paths pathsOf(const std::array<QString, 3>& step, const QString& profileFolder) {
    const QString fromBase = step[0] == u"copy" ? saveFolder() : profileFolder;
    return {resolvedIn(fromBase, step[1]), resolvedIn(profileFolder, step[2])};
}

QString partOf(const Paths& p) {
    return p.to + QStringLiteral(".part");
}

void doStep(const QString& kind, const Paths& p) {
    if (kind == u"copy") {
        // Copied under a hidden name and renamed into place: a folder under its real name is
        // always a whole copy.
        const QString part = partOf(p);
        if (entryExists(part))
            DeleteDirectory(part);
        if (!QDir().mkdir(part))
            throw FileError(QStringLiteral("Не удаётся создать папку «%1».").arg(part));
        CopyDirectory(p.from, part);
        RenameFolder(part, p.to);
    } else {
        RenameFolder(p.from, p.to); // a removal waits under its hidden name until the commit
    }
}

// Undoes a step known to be done, or the one step that may have been under way when the
// process ended (then only what it did). Before a step its source was there and its target
// not, so for that one step the folders tell whether it happened.
void undoStep(const QString& kind, const Paths& p, bool known) {
    if (kind == u"copy") {
        for (const QString& made : {p.to, partOf(p)})
            if (entryExists(made))
                DeleteDirectory(made);
    } else if (known || (!entryExists(p.from) && entryExists(p.to))) {
        RenameFolder(p.to, p.from);
    }
}

// Undoes the steps done so far, last first; `progress` of them are known to be done and the
// next one may be. Copies run side by side, so any copy past the known ones may have begun.
void undoSteps(const JournalData& j, size_t progress, const QString& profileFolder) {
    for (size_t i = j.steps.size(); i-- > progress;)
        if (i == progress || j.steps[i][0] == u"copy")
            undoStep(j.steps[i][0], pathsOf(j.steps[i], profileFolder), false);
    for (size_t i = progress; i-- > 0;)
        undoStep(j.steps[i][0], pathsOf(j.steps[i], profileFolder), true);
}

// Runs the copies [first, last) of a change on a few threads: they are independent and spend
// their time in the file system. The first error is raised once all have stopped.
void copySideBySide(const JournalData& j, size_t first, size_t last, const QString& profile) {
    const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::atomic<size_t> next{first};
    std::atomic<bool> failed{false};
    std::vector<std::exception_ptr> errors(workers);
    const auto work = [&](size_t w) {
        try {
            for (size_t i = next++; i < last && !failed; i = next++)
                doStep(j.steps[i][0], pathsOf(j.steps[i], profile));
        } catch (...) {
            errors[w] = std::current_exception();
            failed = true;
        }
    };
    {
        std::vector<std::jthread> threads;
        for (size_t w = 1; w < workers; ++w)
            threads.emplace_back(work, w);
        work(0);
    }
    for (const std::exception_ptr& e : errors)
        if (e)
            std::rethrow_exception(e);
}

// After the commit every folder step is done; what is left is to drop the removed folders.
void finish(const JournalData& j, const QString& profileFolder) {
    for (const auto& step : j.steps)
        if (step[0] == u"remove") {
            const Paths p = pathsOf(step, profileFolder);
            if (entryExists(p.to))
                DeleteDirectory(p.to);
        }
}

} // namespace

std::function<void(const char*)>& JournaledChange::pointHook() {
    static std::function<void(const char*)> hook;
    return hook;
}

QString journalFile(const QString& profileFolder) {
    return joinPath(profileFolder, QStringLiteral(".journal"));
}

JournaledChange::JournaledChange(Database& db, QString profileFolder, QString what)
    : m_db(db), m_profile(std::move(profileFolder)), m_what(std::move(what)) {}

void JournaledChange::rename(const QString& from, const QString& to) {
    m_steps.push_back({Step::Rename, from, to});
}

void JournaledChange::copy(const QString& from, const QString& to) {
    m_steps.push_back({Step::Copy, from, to});
}

void JournaledChange::remove(const QString& folder) {
    const QString hidden = joinPath(m_profile, QStringLiteral(".removed-%1").arg(m_steps.size()));
    m_steps.push_back({Step::Remove, folder, hidden});
}

void JournaledChange::run(const std::function<void()>& databaseChange) {
    const QString file = journalFile(m_profile);
    if (entryExists(file))
        throw FileError(
            QStringLiteral("В профиле осталась незавершённая операция (журнал «%1»).").arg(file));
    const qint64 stamp = stampOf(m_db) + 1;

    JournalData j{stamp, m_what, {}};
    for (const Step& s : m_steps) {
        const char* kind = s.kind == Step::Rename ? "rename"
                           : s.kind == Step::Copy ? "copy"
                                                  : "remove";
        j.steps.push_back({QString::fromLatin1(kind),
                           relativeTo(s.kind == Step::Copy ? saveFolder() : m_profile, s.from),
                           relativeTo(m_profile, s.to)});
    }
    QByteArray text = (Header + QStringLiteral("\nstamp\t%1\nwhat\t").arg(stamp)).toUtf8() +
                      QString(m_what).replace(u'\n', u' ').replace(u'\t', u' ').toUtf8() + '\n';
    for (const auto& step : j.steps)
        text += (step[0] + u'\t' + step[1] + u'\t' + step[2] + u'\n').toUtf8();
    {
        const QString temp = file + QStringLiteral(".new");
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size() ||
            !f.flush())
            throw FileError(QStringLiteral("Не удаётся записать журнал «%1».").arg(temp));
        ::fsync(f.handle());
        f.close();
        if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData()))
            throw FileError(QStringLiteral("Не удаётся записать журнал «%1».").arg(file));
        syncPath(m_profile, O_RDONLY | O_DIRECTORY);
    }
    point("journal written");
    // Every step done is marked at once: a killed process's writes stay, so the next open
    // knows exactly how far it came, even through a chain of renames via a free name.
    QFile progress(file);
    if (!progress.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw FileError(QStringLiteral("Не удаётся записать журнал «%1».").arg(file));

    size_t done = 0;
    const QString cwd = currentDir(); // the copies change it
    try {
        Transaction change(m_db);
        databaseChange();
        point("database changed");
        while (done < j.steps.size()) {
            size_t end = done + 1;
            if (j.steps[done][0] == u"copy")
                while (end < j.steps.size() && j.steps[end][0] == u"copy")
                    ++end;
            if (end - done > 1)
                copySideBySide(j, done, end, m_profile);
            else
                doStep(j.steps[done][0], pathsOf(j.steps[done], m_profile));
            setCurrentDir(cwd);
            for (; done < end; ++done) {
                if (progress.write("done\n", 5) != 5)
                    throw FileError(QStringLiteral("Не удаётся записать журнал «%1».").arg(file));
                point("folder step");
            }
        }
        Statement(m_db, QStringLiteral("PRAGMA user_version = %1").arg(stamp)).step();
        change.commit();
    } catch (...) {
        const std::exception_ptr original = std::current_exception();
        setCurrentDir(cwd);
        try {
            // The step that failed may have done part of its work: it is undone as well.
            undoSteps(j, done, m_profile);
            progress.close();
            QFile::remove(file);
        } catch (...) {
            // The journal stays: the next open of the profile finishes the undo.
        }
        std::rethrow_exception(original);
    }
    point("committed");
    progress.close();
    finish(j, m_profile);
    point("finished");
    QFile::remove(file);
}

QString RecoverInterruptedChange(Database& db, const QString& profileFolder) {
    const QString file = journalFile(profileFolder);
    QFile::remove(file + QStringLiteral(".new")); // a journal not yet complete: nothing began
    if (!entryExists(file))
        return QString();
    const JournalData j = readJournal(file);
    for (const auto& step : j.steps)
        pathsOf(step, profileFolder); // every path checked before anything is touched
    const bool committed = stampOf(db) == j.stamp;
    // Every folder step is done before the commit, so a committed change only has its
    // removed folders left to drop.
    if (committed)
        finish(j, profileFolder);
    else
        undoSteps(j, j.progress, profileFolder);
    QFile::remove(file);
    return committed ? QStringLiteral("Прерванная операция «%1» завершена.").arg(j.what)
                     : QStringLiteral("Прерванная операция «%1» отменена; профиль восстановлен.")
                           .arg(j.what);
}

} // namespace orv
