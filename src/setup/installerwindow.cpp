/*
 * Runs the installer's main window, from which the folder chooser and the progress window open
 * modally. Construction fills the shared installerState with the current directory as source and
 * the default parent as target; the chooser later changes the target and this window's field, and
 * the autorun button flips a flag. Installing hides the window, shows the progress window and then
 * reads InstallDone to decide whether to end or to return.
 */
#include "setup/installerwindow.h"

#include "installlayout/installlayout.h"
#include "platform/paths.h"
#include "setup/folderchooser.h"
#include "setup/installerstate.h"
#include "setup/installprogress.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

namespace orv::setup {

InstallerWindow* installerWindow = nullptr;

namespace {

const QString AutorunOn = QStringLiteral("Использовать автозапуск");
const QString AutorunOff = QStringLiteral("Отменить автозапуск");

// The heading stands in a band of 497 pixels, centred over the field and the buttons.
constexpr int Left = 38;
constexpr int Band = 497;

QLabel* heading(QWidget* parent, QColor colour, QPoint at) {
    auto* label = new QLabel(
        QStringLiteral("Приложение \"Orvanta\" установится в выбранный каталог"), parent);
    label->setFont(boldFont(label->font(), 32));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    label->setGeometry(at.x(), at.y(), Band, 130);
    return label;
}

} // namespace

InstallerWindow::InstallerWindow(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Инсталляция"));
    setFixedBorder();
    setFixedSize(574, 234);
    m_background = addBackground(this);

    // The shadow is the same text 8 pixels right and down, created first because later siblings
    // are drawn on top.
    m_headingShadow = heading(this, Qt::black, {Left + 8, 6 + 8});
    m_heading = heading(this, Qt::yellow, {Left, 6});

    m_installFolderEdit = new QLineEdit(this);
    m_installFolderEdit->setReadOnly(true);
    m_installFolderEdit->setGeometry(Left, 146, 417, 26);
    const QFont button = boldFont(font());
    m_browseButton = new QPushButton(QStringLiteral("Обзор..."), this);
    m_browseButton->setFont(button);
    m_browseButton->setGeometry(Left + Band - 75, 145, 75, 28);

    m_autorunButton = new QPushButton(AutorunOn, this);
    m_autorunButton->setFont(button);
    m_autorunButton->setGeometry(Left, 190, 200, 32);
    m_installButton = new QPushButton(QStringLiteral("Установить"), this);
    m_installButton->setFont(button);
    // The band's right edge is 38 + 497 = 535: this button spans 317 to 422 and, after a gap of 8,
    // cancel spans 430 to 535.
    m_installButton->setGeometry(Left + Band - 2 * 105 - 8, 190, 105, 32);
    m_installButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancelButton->setFont(button);
    m_cancelButton->setGeometry(Left + Band - 105, 190, 105, 32);

    connectGuarded(m_browseButton, &QPushButton::clicked, this, &InstallerWindow::chooseFolder);
    connectGuarded(m_autorunButton, &QPushButton::clicked, this, &InstallerWindow::toggleAutorun);
    connectGuarded(m_installButton, &QPushButton::clicked, this, &InstallerWindow::install);
    connectGuarded(m_cancelButton, &QPushButton::clicked, this, &InstallerWindow::cancel);

    // Comes last, since it writes into the folder field created above.
    startFromDefaults();
}

void InstallerWindow::startFromDefaults() {
    installerState.SourceFolder = currentDir();
    installerState.TargetParent = defaultTargetParent();
    m_installFolderEdit->setText(installFolderOf(installerState.TargetParent));
}

void InstallerWindow::chooseFolder() {
    showModal(folderChooser);
}

void InstallerWindow::toggleAutorun() {
    installerState.AutorunWanted = !installerState.AutorunWanted;
    // The caption names what the next click does, so it offers switching off while autorun is
    // wanted.
    m_autorunButton->setText(installerState.AutorunWanted ? AutorunOff : AutorunOn);
}

void InstallerWindow::install() {
    hide();
    showModal(installProgress);
    // The progress window's button sets InstallDone while InstallOK is true: after a successful
    // run, or during one as a cancel. A failed run clears InstallOK, so this window comes back.
    if (installerState.InstallDone)
        done(QDialog::Accepted); // also hidden, the window ends the installer
    else
        show(); // another folder may be chosen and the installation tried again
}

void InstallerWindow::cancel() {
    close();
}

} // namespace orv::setup
