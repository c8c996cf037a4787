#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace orv {

// The lock that lets only one copy of the program run: a locked file in every place that
// can hold one, $XDG_RUNTIME_DIR and a folder of this user's own in the temp folder. The
// kernel lets the files go when the process ends, also after a crash. Holding both means
// that copies started with different environments, or after the runtime folder was
// removed and made anew, still meet in one of them; a place that cannot hold the lock is
// skipped, and where none can, no copy runs.
class InstanceLock {
public:
    enum class Result { Taken, HeldByAnother, NoPlace };

    explicit InstanceLock(const QString& name);
    ~InstanceLock(); // lets go of the files
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Result result() const { return m_result; }
    // Each place that could not hold the lock, with the reason.
    const QStringList& failures() const { return m_failures; }
    // What the user is told when no place could hold it.
    QString noPlaceMessage() const;

private:
    bool lockIn(const QString& folder, const QString& name, bool followLink);
    std::vector<int> m_fds;
    Result m_result = Result::NoPlace;
    QStringList m_failures;
};

} // namespace orv
