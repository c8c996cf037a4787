#pragma once
// A change of a profile's rows and folders that survives a kill. Before anything changes, the
// folder steps are written into a journal in the profile folder and synced; the database part
// and the folder steps then go ahead in one transaction, which also stamps the database with
// the journal's number; the journal goes last. Opening a profile with a journal left behind
// finishes the change when the stamp is there (the database committed) and undoes its
// folder steps otherwise, so rows and folders always agree. The undo journals its own
// progress too, so a recovery that is killed is taken up again where it stopped.

#include <QString>
#include <functional>
#include <vector>

namespace orv {

class Database;

class JournaledChange {
public:
    // what: the change in the user's words ("перемещение ветви «125»"), told at recovery.
    JournaledChange(Database& db, QString profileFolder, QString what);

    // Folder steps, done in this order. Every folder lies strictly inside the profile folder,
    // except a copy's source, which lies in the Save folder.
    void rename(const QString& from, const QString& to);
    void copy(const QString& from, const QString& to); // to must not exist yet
    void remove(const QString& folder);                // undoable until the commit
    void make(const QString& folder); // a new empty folder; undone by removing it while empty

    // How databaseChange runs beside the folder steps.
    enum class Order {
        DatabaseFirst, // on the calling thread, before the folder steps
        // On a thread of its own while the calling thread does the folder steps; it must
        // touch nothing but the database. Where a step is a copy (copies change the current
        // directory) it runs first after all.
        Beside,
    };

    // Writes the journal, runs databaseChange and the folder steps, commits, finishes. A
    // failure before the commit undoes the folder steps done and rolls the database back;
    // the error goes on.
    void run(const std::function<void()>& databaseChange, Order order = Order::DatabaseFirst);

    // Test hook: called at every point of the run where a kill can fall between two steps.
    static std::function<void(const char* where)>& pointHook();

private:
    struct Step {
        enum Kind { Rename, Copy, Remove, Make } kind;
        QString from, to; // Remove: the folder and the hidden name it waits under
    };
    Database& m_db;
    QString m_profile, m_what;
    std::vector<Step> m_steps;
};

// The journal of a profile folder.
QString journalFile(const QString& profileFolder);

// Finishes or undoes what a killed process left behind in the profile. Empty when there was
// nothing to do, else what was done, for the user. A journal that cannot be applied raises
// FileError and is left in place: one that is not a regular file or cannot be read, one that
// names folders outside the profile, or one whose undo would delete what its change did not
// make (a removed folder waits under a set-aside name; a copy's target names no row).
QString RecoverInterruptedChange(Database& db, const QString& profileFolder);

// Puts a journal that cannot be applied out of the way, under a name no open reads; returns
// that name. The change it describes is then neither finished nor undone.
QString SetAsideJournal(const QString& profileFolder);

} // namespace orv
