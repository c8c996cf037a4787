#pragma once
// Which object folders of the open profile exist, kept from one rebuild of the view to the
// next. The navigator window keeps one for the profile it has open.

#include <QHash>
#include <QString>
#include <optional>

namespace orv {

// Which object folders exist, kept from one rebuild to the next while the profile folder is
// seen unchanged: making, removing or renaming a folder in it changes its modification
// time. Answers are kept only when that time lies well before the look, since a change in
// the same tick of the file system's clock would leave it as it was, and never for a
// symbolic link, whose target can go without the profile folder changing.
class KnownFolders {
public:
    KnownFolders() = default;
    KnownFolders(const KnownFolders&) = delete;
    KnownFolders& operator=(const KnownFolders&) = delete;
    ~KnownFolders() { end(); }

    // Around one rebuild: the profile folder is held open from begin to end.
    void begin(const QString& profileFolder);
    void end();
    // Forgets every answer, as on a first visit.
    void forget();

    // The answer kept for an object folder of the profile begun with, if any.
    std::optional<bool> known(const QString& folder) const;
    // Looks at the folder itself; several threads may look at once. keep: the answer may be
    // kept (remember).
    bool look(const QString& folder, bool& keep) const;
    void remember(const QString& folder, bool exists) { m_answers.insert(nameOf(folder), exists); }

private:
    // The folder's name in the profile folder begun with; empty for any other path.
    QString nameOf(const QString& folder) const;

    // Beyond the coarsest clock of the file systems a profile may lie on (two seconds).
    static constexpr qint64 SettledNs = 3000000000;
    int m_fd = -1;
    QString m_profile;
    qint64 m_mtimeNs = -1;
    bool m_trusted = false;
    QHash<QString, bool> m_answers; // by folder name
};

} // namespace orv
