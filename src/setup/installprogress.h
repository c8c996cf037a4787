#pragma once
// The progress window: it carries out the installation and reports it in its title.

#include "installlayout/installlayout.h"
#include "widgets/dialogbase.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace orv::setup {

class InstallProgress : public DialogBase {
public:
    explicit InstallProgress(QWidget* parent = nullptr);
    QWidget* m_background = nullptr;
    QProgressBar* m_progressBar = nullptr; // bytes copied out of the total
    QPushButton* m_closeButton = nullptr;  // "Отмена" during the run, "Готово" after it
    QTimer* m_startTimer = nullptr;        // starts the run once the window is on screen

    void onShown() override;
    void runInstallation();
    void closeOrCancel();

    // Copies the source folder's tree into the target, replacing files; the two program
    // files are never copied from it. Raises FileError naming what failed, or saying that
    // the run was cancelled; from the first failure on nothing more is changed.
    void CopyTree(const QString& source, const QString& target);

    // During the run a close waits until the run has returned.
    void reject() override;

private:
    // The steps of a run; the first that fails raises FileError with the reason, and
    // nothing more is changed.
    void Install();
    // After "Отмена" nothing more is copied or written.
    void StopIfCancelled(const QString& installFolder);
    void CopyProgramFile(const QString& dataFolder, const QString& installFolder,
                         const QString& name);
    // Copies one file, replacing any file of that name; the bar and the title follow.
    void CopyFileShown(const QString& from, const QString& to, const QString& name);

    std::unique_ptr<FileProgress> m_progress;
    bool m_running = false;
    bool m_closeAfterRun = false;
};

extern InstallProgress* installProgress;

} // namespace orv::setup
