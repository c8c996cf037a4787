#include "store/journal.h"

#include "platform/errors.h"
#include "platform/filereader.h"
#include "platform/filewriter.h"
#include "platform/paths.h"
#include "platform/systemerror.h"
#include "store/branches.h"
#include "store/database.h"
#include "store/folders.h"
#include "store/layout.h"
#include "store/objects.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <exception>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orv {

namespace {

// The journal is written by appending and is complete once its end line is there: a kill
// before that leaves a journal that nothing acted on yet.
const QByteArray Header = "orvanta-journal 2";
// Written whole under another name and renamed into place, so complete when it is there: the
// journals of earlier versions.
const QByteArray RenamedHeader = "orvanta-journal 1";
const QByteArray EndLine = "end";
const QByteArray DoneLine = "done";     // one more folder step done
const QByteArray UndoneLine = "undone"; // one more step of the undo done
constexpr qint64 JournalLimit = 64ll << 20;
// The hidden name a removed folder waits under until the commit: ".removed-<step>".
const QString RemovedMarker = QStringLiteral(".removed-");

void point(const char* where) {
    if (auto& hook = JournaledChange::pointHook())
        hook(where);
}

[[noreturn]] void damaged(const QString& file) {
    throw FileError(QStringLiteral("Журнал изменений «%1» повреждён.").arg(file));
}

// The journal open for appending: created when missing, never through a link at its name.
class JournalFile {
public:
    JournalFile(const QString& profileFolder, const QString& file)
        : m_file(file), m_fd(openForAppendInside(profileFolder, file)) {}
    ~JournalFile() { ::close(m_fd); }
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    const QString& file() const { return m_file; }
    void line(const QByteArray& text) {
        const QByteArray bytes = text + '\n';
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                fail(n < 0 ? errno : ENOSPC);
            done += n;
        }
    }
    // The journal on disk, and its entry in the profile folder too.
    void sync(const QString& profileFolder) {
        if (::fsync(m_fd) != 0)
            fail(errno);
        const int folder = openParentInside(profileFolder, m_file);
        const bool synced = ::fsync(folder) == 0;
        const int error = errno;
        ::close(folder);
        if (!synced)
            fail(error);
    }

private:
    [[noreturn]] void fail(int error) const {
        throw FileError(QStringLiteral("Не удаётся записать журнал «%1»: %2.")
                            .arg(m_file, systemErrorText(error)));
    }
    QString m_file;
    int m_fd;
};

qint64 stampOf(Database& db) {
    Statement st(db, QStringLiteral("PRAGMA user_version"));
    st.step();
    return st.integer(0);
}

// Paths in the journal are relative: to the profile folder, and to the Save folder for a
// copy's source. A part that could leave them makes the journal untrusted; a tab or a line
// break would end its field or its line.
QString relativeTo(const QString& base, const QString& path) {
    // An entry of the base itself, the common case, needs no cleaning of the path.
    const bool entryOfBase = path.size() > base.size() + 1 && path.startsWith(base) &&
                             path[base.size()] == u'/' && path.indexOf(u'/', base.size() + 1) < 0;
    const QString rel = entryOfBase ? path.mid(base.size() + 1) : QDir(base).relativeFilePath(path);
    if (rel.isEmpty() || rel.startsWith(QStringLiteral("..")) || QDir::isAbsolutePath(rel))
        throw FileError(QStringLiteral("Папка «%1» лежит не внутри «%2».").arg(path, base));
    if (rel.contains(u'\t') || rel.contains(u'\n'))
        throw FileError(
            QStringLiteral("Имя папки «%1» не может быть записано в журнал.").arg(path));
    return rel;
}

QString resolvedIn(const QString& base, const QString& rel) {
    for (const QString& part : rel.split(u'/'))
        if (part.isEmpty() || part == u'.' || part == QStringLiteral(".."))
            throw FileError(QStringLiteral("Журнал изменений в «%1» повреждён.").arg(base));
    return joinPath(base, rel);
}

struct JournalData {
    bool complete = false; // every step is written: the change may have begun
    qint64 stamp = 0;
    QString what;
    std::vector<std::array<QString, 3>> steps; // kind, from, to
    size_t progress = 0;                       // steps known to be done, in order
    size_t undone = 0;                         // actions of the undo known to be done
};

bool addStep(JournalData& j, const QByteArray& line) {
    const QList<QByteArray> parts = line.split('\t');
    if (parts.size() != 3)
        return false;
    const QString kind = QString::fromUtf8(parts[0]);
    if (kind != u"rename" && kind != u"copy" && kind != u"remove" && kind != u"make")
        return false;
    j.steps.push_back({kind, QString::fromUtf8(parts[1]), QString::fromUtf8(parts[2])});
    return true;
}

JournalData readJournal(const QString& file) {
    if (entryKind(file) == EntryKind::Link)
        throw FileError(
            QStringLiteral("Не удаётся прочитать журнал «%1»: это символическая ссылка.")
                .arg(file));
    QList<QByteArray> lines = readFile(file, {JournalLimit}).split('\n');
    // Every line is written with its line break: what follows the last one was cut short.
    lines.removeLast();
    JournalData j;
    if (lines.isEmpty())
        return j;
    const bool renamed = lines[0] == RenamedHeader;
    if (!renamed && lines[0] != Header)
        damaged(file);
    j.complete = renamed;
    bool ok = !renamed || lines.size() >= 3;
    for (qsizetype i = 1; ok && i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (i == 1) {
            ok = line.startsWith("stamp\t");
            j.stamp = line.mid(6).toLongLong(ok ? &ok : nullptr);
        } else if (i == 2) {
            ok = line.startsWith("what\t");
            j.what = QString::fromUtf8(line.mid(5));
        } else if (!j.complete) {
            j.complete = line == EndLine;
            ok = j.complete || addStep(j, line);
        } else if (line == DoneLine) {
            ok = j.undone == 0;
            ++j.progress;
        } else if (line == UndoneLine) {
            ++j.undone;
        } else {
            ok = renamed && j.progress == 0 && j.undone == 0 && addStep(j, line);
        }
    }
    if (!ok || j.progress > j.steps.size())
        damaged(file);
    return j.complete ? j : JournalData{};
}

// The folder paths of a step, checked to lie where a step may reach.
struct Paths {
    QString from, to;
};
Paths pathsOf(const std::array<QString, 3>& step, const QString& profileFolder) {
    const QString fromBase = step[0] == u"copy" ? saveFolder() : profileFolder;
    return {resolvedIn(fromBase, step[1]), resolvedIn(profileFolder, step[2])};
}

bool isRemovedName(const QString& name) {
    const qsizetype at = name.lastIndexOf(RemovedMarker);
    if (at < 0 || at + RemovedMarker.size() == name.size())
        return false;
    return std::all_of(name.begin() + at + RemovedMarker.size(), name.end(),
                       [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A journal may make the next open delete only what its change made: a removed folder waits
// under a set-aside name, a copy's target (undone by deleting it) belongs to no row while the
// change is not committed. Checked for every step before anything is touched.
void checkSteps(const JournalData& j, const QString& profileFolder, Database& db, bool committed,
                const QString& file) {
    Statement owner(db, QStringLiteral("SELECT 1 FROM ") + tables::Main +
                            QStringLiteral(" WHERE ObjectID = ?1"));
    for (const auto& step : j.steps) {
        pathsOf(step, profileFolder);
        const QString& kind = step[0];
        const QString& to = step[2];
        if (kind == u"rename")
            continue;
        bool deletable = !to.contains(u'/');
        if (kind == u"remove")
            deletable = deletable &&
                        (isRemovedName(to) || isSetAsideName(QFile::encodeName(to).constData()));
        else if (kind == u"make")
            deletable = deletable && step[1] == to;
        else if (deletable && !committed) {
            owner.bind(1, to);
            deletable = !owner.step();
            owner.reset();
        }
        if (!deletable)
            throw FileError(QStringLiteral("Журнал изменений «%1» отклонён: по нему была бы "
                                           "удалена «%2», которую эта операция не создавала.")
                                .arg(file, joinPath(profileFolder, to)));
    }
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
    } else if (kind == u"make") {
        if (::mkdir(QFile::encodeName(p.to).constData(), 0777) != 0)
            throw FileError(QStringLiteral("Не удаётся создать папку «%1»: %2.")
                                .arg(p.to, systemErrorText(errno)));
    } else {
        RenameFolder(p.from, p.to); // a removal waits under its hidden name until the commit
    }
}

// How much is known of a step when its undo is due.
enum class Known {
    Done,         // the step was done and its undo has not begun
    DoneOrUndone, // the step was done; its undo may have been done just before a kill
    Maybe,        // the step was under way when the process ended: only what it did
};

// Undoes one step. Before a rename its source was there and its target not, and its undo
// brings that back, so where the journal cannot tell, the folders do.
void undoStep(const QString& kind, const Paths& p, Known known) {
    if (kind == u"copy") {
        for (const QString& made : {p.to, partOf(p)})
            if (entryExists(made))
                DeleteDirectory(made);
    } else if (kind == u"make") {
        QDir().rmdir(p.to); // only while empty: nothing of the user's is ever in it
    } else if (known == Known::Maybe) {
        if (!entryExists(p.from) && entryExists(p.to))
            RenameFolder(p.to, p.from);
    } else if (known == Known::Done || !entryExists(p.from) || entryExists(p.to)) {
        RenameFolder(p.to, p.from);
    }
}

// Undoes the steps done so far, last first; `progress` of them are known to be done and the
// next one may be. Copies run side by side, so any copy past the known ones may have begun.
// Every undone step is marked in the journal, so an undo that is stopped, by a kill or by a
// step that cannot be undone, is taken up at the next open where it stopped; `undone` steps
// of it are known to be done already.
void undoSteps(const JournalData& j, size_t progress, size_t undone, const QString& profileFolder,
               JournalFile& journal) {
    struct Action {
        size_t step;
        bool done; // known to have been done
    };
    std::vector<Action> actions;
    for (size_t i = j.steps.size(); i-- > progress;)
        if (i == progress || j.steps[i][0] == u"copy")
            actions.push_back({i, false});
    for (size_t i = progress; i-- > 0;)
        actions.push_back({i, true});
    if (undone > actions.size())
        damaged(journal.file());
    for (size_t a = undone; a < actions.size(); ++a) {
        const auto& step = j.steps[actions[a].step];
        const Known known = !actions[a].done ? Known::Maybe
                            : a == undone    ? Known::DoneOrUndone
                                             : Known::Done;
        undoStep(step[0], pathsOf(step, profileFolder), known);
        point("folder step undone");
        journal.line(UndoneLine);
    }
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
    const QString hidden = joinPath(m_profile, RemovedMarker + QString::number(m_steps.size()));
    m_steps.push_back({Step::Remove, folder, hidden});
}

void JournaledChange::make(const QString& folder) {
    m_steps.push_back({Step::Make, folder, folder});
}

void JournaledChange::run(const std::function<void()>& databaseChange, Order order) {
    const QString file = journalFile(m_profile);
    if (entryExists(file))
        throw FileError(
            QStringLiteral("В профиле осталась незавершённая операция (журнал «%1»).").arg(file));
    // The stamp must reach the disk with the change itself, not with an enclosing one.
    if (m_db.inTransaction())
        throw DatabaseError(QStringLiteral("Операция «%1» начата внутри другой операции с базой "
                                           "данных «%2».")
                                .arg(m_what, m_db.path()));
    const qint64 stamp = stampOf(m_db) + 1;

    JournalData j{true, stamp, m_what, {}};
    for (const Step& s : m_steps) {
        static const char* const kinds[] = {"rename", "copy", "remove", "make"};
        j.steps.push_back({QString::fromLatin1(kinds[s.kind]),
                           relativeTo(s.kind == Step::Copy ? saveFolder() : m_profile, s.from),
                           relativeTo(m_profile, s.to)});
    }
    QByteArray text = Header + "\nstamp\t" + QByteArray::number(stamp) + "\nwhat\t" +
                      QString(m_what).replace(u'\n', u' ').replace(u'\t', u' ').toUtf8() + '\n';
    for (const auto& step : j.steps)
        text += (step[0] + u'\t' + step[1] + u'\t' + step[2] + u'\n').toUtf8();
    text += EndLine;
    JournalFile journal(m_profile, file);
    try {
        journal.line(text);
        journal.sync(m_profile);
    } catch (...) {
        QFile::remove(file); // nothing has begun
        throw;
    }
    point("journal written");

    // Every step done is marked at once: a killed process's writes stay, so the next open
    // knows exactly how far it came, even through a chain of renames via a free name.
    size_t done = 0;
    const QString cwd = currentDir(); // the copies change it
    // Side by side, the database and the folders are each where a kill can leave them one
    // after the other: the journal is on disk before either begins, and the commit waits for
    // both, so the next open undoes the folder steps marked done as it always does.
    const bool beside =
        order == Order::Beside && std::none_of(m_steps.begin(), m_steps.end(),
                                               [](const Step& s) { return s.kind == Step::Copy; });
    try {
        Transaction change(m_db);
        FolderRenames renames(m_profile);
        std::atomic<bool> databaseFailed{false};
        std::exception_ptr databaseError;
        std::jthread database; // declared last: joined before anything is rolled back
        if (beside)
            database = std::jthread([&] {
                try {
                    databaseChange();
                } catch (...) {
                    databaseError = std::current_exception();
                    databaseFailed = true;
                }
            });
        else {
            databaseChange();
            point("database changed");
        }
        while (done < j.steps.size() && !databaseFailed) {
            size_t end = done + 1;
            if (j.steps[done][0] == u"copy")
                while (end < j.steps.size() && j.steps[end][0] == u"copy")
                    ++end;
            const auto& step = j.steps[done];
            if (end - done > 1) {
                copySideBySide(j, done, end, m_profile);
            } else if (step[0] == u"rename") {
                // Most steps rename entries of the profile folder, reached once for all.
                pathsOf(step, m_profile);
                renames.rename(step[1], step[2]);
            } else {
                doStep(step[0], pathsOf(step, m_profile));
            }
            if (step[0] == u"copy") // only a copy changes it
                setCurrentDir(cwd);
            for (; done < end; ++done) {
                journal.line(DoneLine);
                point("folder step");
            }
        }
        if (beside) {
            database.join();
            if (databaseError)
                std::rethrow_exception(databaseError);
            point("database changed");
        }
        Statement(m_db, QStringLiteral("PRAGMA user_version = %1").arg(stamp)).step();
        change.commit();
    } catch (...) {
        const std::exception_ptr original = std::current_exception();
        setCurrentDir(cwd);
        try {
            // The step that failed may have done part of its work: it is undone as well.
            undoSteps(j, done, 0, m_profile, journal);
            QFile::remove(file);
        } catch (...) {
            // The journal stays with the undo's progress: the next open of the profile takes
            // it up. The user sees what stopped the change.
        }
        std::rethrow_exception(original);
    }
    point("committed");
    finish(j, m_profile);
    point("finished");
    QFile::remove(file);
}

QString RecoverInterruptedChange(Database& db, const QString& profileFolder) {
    const QString file = journalFile(profileFolder);
    // An earlier version's journal not yet renamed into place: nothing began.
    QFile::remove(file + QStringLiteral(".new"));
    if (!entryExists(file))
        return QString();
    const JournalData j = readJournal(file);
    if (!j.complete) {
        QFile::remove(file); // killed while it was written: nothing began
        return QString();
    }
    const bool committed = stampOf(db) == j.stamp;
    checkSteps(j, profileFolder, db, committed, file);
    // Every folder step is done before the commit, so a committed change only has its
    // removed folders left to drop.
    if (committed) {
        finish(j, profileFolder);
    } else {
        JournalFile journal(profileFolder, file);
        undoSteps(j, j.progress, j.undone, profileFolder, journal);
    }
    QFile::remove(file);
    return committed ? QStringLiteral("Прерванная операция «%1» завершена.").arg(j.what)
                     : QStringLiteral("Прерванная операция «%1» отменена; профиль восстановлен.")
                           .arg(j.what);
}

QString SetAsideJournal(const QString& profileFolder) {
    const QString base = journalFile(profileFolder) + QStringLiteral(".refused");
    QString name = base;
    for (int n = 2; entryExists(name); ++n)
        name = base + QString::number(n);
    RenameFolder(journalFile(profileFolder), name);
    return name;
}

} // namespace orv
