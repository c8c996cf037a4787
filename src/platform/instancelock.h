#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace orv {

// The lock that lets only one copy of the program run: a locked file in every place that
// can hold one, $XDG_RUNTIME_DIR, a folder of this user's own in the temp folder and the
// program folder beside Save. The kernel lets the files go when the process ends, also after
// a crash. Holding them all means that copies started with different environments, after
// the runtime folder was removed and made anew, or from two sessions (even of two users) on
// one program folder, still meet in one of them; a place that cannot hold the lock is
// skipped, and where none can, no copy runs.
class InstanceLock {
public:
    enum class Result { Taken, HeldByAnother, NoPlace };

    // programFolder: the folder of Data and Save; empty for the session's places alone.
    explicit InstanceLock(const QString& name, const QString& programFolder = QString());
    ~InstanceLock(); // lets go of the files
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Result result() const { return m_result; }
    // Each place that could not hold the lock, with the reason.
    const QStringList& failures() const { return m_failures; }
    // What the user is told when no place could hold it.
    QString noPlaceMessage() const;
    // Taken: the folders where this copy holds the lock. HeldByAnother: the folder where the
    // other copy was met.
    const QStringList& folders() const { return m_folders; }
    const QString& name() const { return m_name; }

private:
    // How a place is looked at: the runtime folder may be a link, the temp folder's may
    // not; both must be this user's alone. The program folder is whoever's it is.
    struct Rules {
        bool followLink;
        bool ownFolder;
    };
    bool lockIn(const QString& folder, Rules rules);
    QString m_name;
    std::vector<int> m_fds;
    Result m_result = Result::NoPlace;
    QStringList m_failures;
    QStringList m_folders;
};

// The running copy's ear for a second start: a local socket beside each lock it holds
// ("<name>.socket"). Only a process of this user is heard: the peer's credentials, which the
// kernel records at the connection, are checked, so another user who can reach a socket (in
// a shared program folder) cannot poke the program. The sockets go with the object.
class FrontRequests {
public:
    // onRequest runs on the thread of the event loop, from a socket notifier: it guards
    // what it does itself.
    FrontRequests(const InstanceLock& lock, std::function<void()> onRequest);
    ~FrontRequests();
    FrontRequests(const FrontRequests&) = delete;
    FrontRequests& operator=(const FrontRequests&) = delete;

    // The sockets listening.
    QStringList paths() const;

private:
    struct Listener;
    void accept(int fd);
    std::function<void()> m_onRequest;
    std::vector<std::unique_ptr<Listener>> m_listeners;
};

// The second copy's side: asks the copy that holds the lock where this one met it to come to
// the front. True when that copy's socket took the request.
bool askToComeToFront(const InstanceLock& lock);

} // namespace orv
