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
    Image1 = addBackground(this);

    Label2 = heading(this, Qt::black, {Left + 8, 6 + 8});
    Label1 = heading(this, Qt::yellow, {Left, 6});

    Edit1 = new QLineEdit(this);
    Edit1->setReadOnly(true);
    Edit1->setGeometry(Left, 146, 417, 26);
    const QFont button = boldFont(font());
    BitBtn1 = new QPushButton(QStringLiteral("Обзор..."), this);
    BitBtn1->setFont(button);
    BitBtn1->setGeometry(Left + Band - 75, 145, 75, 28);

    BitBtn4 = new QPushButton(AutorunOn, this);
    BitBtn4->setFont(button);
    BitBtn4->setGeometry(Left, 190, 200, 32);
    BitBtn2 = new QPushButton(QStringLiteral("Установить"), this);
    BitBtn2->setFont(button);
    BitBtn2->setGeometry(Left + Band - 2 * 105 - 8, 190, 105, 32);
    BitBtn2->setDefault(true);
    BitBtn3 = new QPushButton(QStringLiteral("Отмена"), this);
    BitBtn3->setFont(button);
    BitBtn3->setGeometry(Left + Band - 105, 190, 105, 32);

    connectGuarded(BitBtn1, &QPushButton::clicked, this, &InstallerWindow::BitBtn1Click);
    connectGuarded(BitBtn4, &QPushButton::clicked, this, &InstallerWindow::BitBtn4Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &InstallerWindow::BitBtn2Click);
    connectGuarded(BitBtn3, &QPushButton::clicked, this, &InstallerWindow::BitBtn3Click);

    FormCreate();
}

void InstallerWindow::FormCreate() {
    installerState.SourceFolder = currentDir();
    installerState.TargetParent = defaultTargetParent();
    Edit1->setText(installFolderOf(installerState.TargetParent));
}

void InstallerWindow::BitBtn1Click() {
    showModal(folderChooser);
}

void InstallerWindow::BitBtn4Click() {
    installerState.AutorunWanted = !installerState.AutorunWanted;
    BitBtn4->setText(installerState.AutorunWanted ? AutorunOff : AutorunOn);
}

void InstallerWindow::BitBtn2Click() {
    hide();
    showModal(installProgress);
    if (installerState.InstallDone)
        done(QDialog::Accepted); // also hidden, the window ends the installer
    else
        show(); // another folder may be chosen and the installation tried again
}

void InstallerWindow::BitBtn3Click() {
    close();
}

} // namespace orv::setup
