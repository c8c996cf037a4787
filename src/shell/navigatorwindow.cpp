#include "shell/navigatorwindow.h"

#include "autostart/autostartentry.h"
#include "editing/profilecheck.h"
#include "platform/errors.h"
#include "platform/freedmemory.h"
#include "platform/jpeg.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "profiles/profilechooser.h"
#include "session/programstate.h"
#include "settings/autorunfile.h"
#include "shell/aboutdialog.h"
#include "shell/spheretree.h"
#include "shell/view.h"
#include "store/check.h"
#include "store/layout.h"
#include "store/names.h"
#include "widgets/desktop.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace orv {

NavigatorWindow* navigatorWindow = nullptr;

NavigatorWindow::NavigatorWindow(QWidget* parent) : QWidget(parent) {
    ShowTitle();
    setWindowFlag(Qt::FramelessWindowHint);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    Timer1 = new QTimer(this);
    Timer1->setInterval(40);
    Timer1->setTimerType(Qt::PreciseTimer);
    connectGuarded(Timer1, &QTimer::timeout, this, &NavigatorWindow::Timer1Timer);

    Image1 = new NavigatorCanvas(this);
    Image1->setCursor(Qt::CrossCursor);

    PopupMenu1 = new QMenu(this);
    mnuAut = PopupMenu1->addAction(QStringLiteral("Автозапуск включить"));
    PopupMenu1->addSeparator();
    mnuHelp = PopupMenu1->addAction(QStringLiteral("Справка"));
    mnuAboutProgram = PopupMenu1->addAction(QStringLiteral("О программе"));
    PopupMenu1->addSeparator();
    mnuExit = PopupMenu1->addAction(QStringLiteral("Выход"));
    connectGuarded(mnuAut, &QAction::triggered, this, &NavigatorWindow::mnuAutClick);
    connectGuarded(mnuHelp, &QAction::triggered, this, &NavigatorWindow::mnuHelpClick);
    connectGuarded(mnuAboutProgram, &QAction::triggered, this,
                   &NavigatorWindow::mnuAboutProgramClick);
    connectGuarded(mnuExit, &QAction::triggered, this, &NavigatorWindow::mnuExitClick);

    Cursors = std::make_unique<CursorPlayer>(Image1);
    // The menu objects exist even when their pictures fail to load at start.
    PicMenu1 = std::make_unique<ObjectMenu>();
    PicMenu2 = std::make_unique<PlaceMenu>();

    // A tray can appear after start-up (a panel started later): it gets the icon then.
    TrayWatch = new QTimer(this);
    TrayWatch->setInterval(2000);
    QObject::connect(TrayWatch, &QTimer::timeout, this, [this] {
        if (TrayIcon && !TrayIcon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
            TrayIcon->show();
    });

    setNavigator(this);
    guarded([this] { FormCreate(); });
}

NavigatorWindow::~NavigatorWindow() {
    FormDestroy();
    setNavigator(nullptr);
}

static QImage loadDataPicture(const QString& name) {
    return readJpeg(dataFile(name));
}

void NavigatorWindow::FormCreate() {
    if (State.ProgramFolder.isEmpty())
        State.ProgramFolder = executableFolder();
    // Started from elsewhere (autostart): begin in the tray, but only once the icon is
    // really there; a start-up that fails before leaves the window shown.
    const bool startedElsewhere = State.ProgramFolder.toUpper() != currentDir().toUpper();

    for (int m = 0; m <= 1; ++m)
        for (int l = 0; l <= 3; ++l)
            Pictures.FrameImages[m][l] =
                loadDataPicture(QStringLiteral("frame%1%2.jpg").arg(m).arg(l));
    for (int l = 1; l <= 3; ++l)
        Pictures.MaskImages[l] = loadDataPicture(QStringLiteral("Clear%1.jpg").arg(l));
    NavigatorImage = loadDataPicture(QStringLiteral("navigator.jpg"));
    NavigatorMask = NavigatorImage.convertToFormat(QImage::Format_RGB32);

    const QString cursorFiles[2] = {QStringLiteral("Attack.ani"), QStringLiteral("Move2.ani")};
    AnimatedCursor* cursors[2] = {&CustomCursor1, &CustomCursor2};
    for (int i = 0; i < 2; ++i)
        *cursors[i] = loadCursorReported(dataFile(cursorFiles[i]));

    PicMenu1->Load(dataFolder());
    PicMenu2->Load(dataFolder());

    const QIcon icon = readIconFile(dataFile(QStringLiteral("Favorites.ico")));
    TrayIcon = new QSystemTrayIcon(icon, this);
    TrayIcon->setToolTip(QStringLiteral("Логические диаграммы"));
    QObject::connect(TrayIcon, &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger)
                             guarded([this] { TrayIconMessage(513); });
                         else if (reason == QSystemTrayIcon::Context)
                             guarded([this] { TrayIconMessage(516); });
                     });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        TrayIcon->show();
    TrayWatch->start();

    State.Autorun = ReadAutorunFile(dataFile(QStringLiteral("Autorun.dat")));
    StartHidden = startedElsewhere && HasTray();
}

bool NavigatorWindow::HasTray() const {
    return TrayIcon && TrayIcon->isVisible();
}

void NavigatorWindow::FormDestroy() {
    if (TrayIcon)
        TrayIcon->hide();
}

void NavigatorWindow::ShowFullScreen() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s)
        setGeometry(s->geometry());
    showFullScreen();
    raise();
    activateWindow();
}

void NavigatorWindow::resizeEvent(QResizeEvent*) {
    guarded([this] { FormResize(); });
}

void NavigatorWindow::ApplySize() {
    View.ScaleX = width() / DesignWidth;
    View.ScaleY = height() / DesignHeight;
    Image1->setGeometry(rect());
    Image1->resizeCanvas(size());
}

void NavigatorWindow::FormResize() {
    ApplySize();
    // After the resize has been handled: the profile dialog is a nested event loop.
    QMetaObject::invokeMethod(
        this, [this] { guarded([this] { LoadProfile(); }); }, Qt::QueuedConnection);
}

void NavigatorWindow::LoadProfile() {
    static bool running = false;
    if (running)
        return; // a resize while the profile dialog is open only rescales
    running = true;
    struct Reset {
        ~Reset() {
            running = false;
            View.ShellReady = true;
        }
    } reset;

    View.ShellReady = false;
    ClearScreen(Canvas(), Canvas().rect());
    Repaint();
    bool ask = true;
    if (State.Autorun.Active) {
        profileChooser->AutorunCheckBox->setChecked(true);
        State.Autorun.Active = false;
        State.ProfileName = State.Autorun.ProfileName;
        // A stored name is outside input too: only a real profile under Save is opened.
        ask = !ProfileNameCorrect(State.ProfileName) || !folderExists(profileFolder());
    }
    for (;;) {
        if (ask) {
            const QString before = State.ProfileName;
            const int result = profileChooser->Run();
            // Closed without a choice: the profile opened last, unless the profile editor
            // renamed or deleted it meanwhile and ProfileName already tells what became of it.
            if (result != QDialog::Accepted && !State.ProfileName.isEmpty() &&
                State.ProfileName == before)
                State.ProfileName = m_lastProfile;
        }
        ask = true;
        if (State.ProfileName.isEmpty()) {
            View.ShellReady = true;
            close();
            return;
        }
        // A profile that cannot be opened is reported, and the user chooses again.
        bool opened = false;
        if (guarded([&] { opened = OpenChosenProfile(); }) && opened)
            return;
    }
}

bool NavigatorWindow::OpenChosenProfile() {
    try {
        CloseProfile();
        State.DatabasePath = databasePathOf(State.ProfileName);
        ADOTable1.setConnection(connectionString());
        ADOTable1.setTableName(QStringLiteral("Main"));
        // A fault that would lead outside the profile, kept by the user, keeps it closed.
        if (!RecoverProfile(ADOTable1, profileFolder())) {
            CloseProfile();
            return false;
        }
        // The check's listing of the folder runs while the table is read.
        FolderListing listing(profileFolder());
        ADOTable1.openTable();
        if (CheckAndOfferRepair(ADOTable1, listing) == CheckResult::Unsafe) {
            CloseProfile();
            return false;
        }
        ReturnFreedMemory();
        if (!LoadTree(RootObjectID))
            throw DatabaseError(
                QStringLiteral("В профиле «%1» нет корневого объекта «%2» или его папки «%3».")
                    .arg(State.ProfileName, RootObjectID, objectFolder(RootObjectID)));
    } catch (...) {
        CloseProfile();
        throw;
    }
    m_lastProfile = State.ProfileName;
    MouseAttached = true;
    return true;
}

void NavigatorWindow::CloseProfile() {
    ADOTable1.close();
    ADOTable1.setConnection(QString());
    // No tree outlives its table: a move would animate objects of a closed profile.
    DeleteTree(View.RootSphere);
    View.NeighbourIDs.fill(NoLink);
    State.CurrentObjectID.clear();
    // The closed profile's pictures are let go; the navigator's own stay stretched.
    forgetViewPictures(Pictures);
    clearPictureCache();
    forgetKnownFolders();
    MouseAttached = false;
    ShowTitle();
    if (!Canvas().isNull())
        ClearScreen(Canvas(), Canvas().rect());
    Repaint();
}

bool NavigatorWindow::LoadTree(const QString& objectId) {
    BuiltView problems;
    if (!RebuildTree(ADOTable1, objectId, &problems))
        return false;
    ShowTitle();
    DrawAtRest();
    // Each damaged pictogram is told once per version of its file, not on every move.
    for (qsizetype i = 0; i < problems.pictureFiles.size(); ++i) {
        const QFileInfo file(problems.pictureFiles[i]);
        const QString key = file.absoluteFilePath() + u'|' + QString::number(file.size()) + u'|' +
                            QString::number(file.lastModified().toMSecsSinceEpoch());
        if (!m_reportedPictures.contains(key)) {
            m_reportedPictures.insert(key);
            errorBox(problems.pictureErrors[i]);
        }
    }
    return true;
}

void NavigatorWindow::ShowTitle() {
    if (State.ProfileName.isEmpty() || !View.RootSphere) {
        setWindowTitle(QStringLiteral("Orvanta"));
        setAccessibleName(QStringLiteral("Orvanta"));
        return;
    }
    // A screen reader says where the user is.
    setAccessibleName(View.RootSphere->Name);
    // A task switcher shows one short line.
    const auto shortLine = [](const QString& text) {
        const QString line = text.simplified();
        if (line.size() <= 80)
            return line;
        QString head = line.left(79);
        if (head.back().isHighSurrogate())
            head.chop(1);
        return head + u'…';
    };
    setWindowTitle(QStringLiteral("Orvanta — %1: %2")
                       .arg(shortLine(State.ProfileName), shortLine(View.RootSphere->Name)));
}

void NavigatorWindow::DrawAtRest() {
    Image1->DrawAtRest(Pictures, View.ScaleX, View.ScaleY, View.RootSphere.get());
    Repaint();
}

void NavigatorWindow::Repaint() {
    Image1->ShowChanges();
}

void NavigatorWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Minimised with a modal dialog (a window manager minimises the navigator with its
    // dialog), it stays where the window manager can show it again.
    if (e->type() == QEvent::WindowStateChange && isMinimized() && HasTray() &&
        !QApplication::activeModalWidget())
        QMetaObject::invokeMethod(
            this, [this] { guarded([this] { HideForm(); }); }, Qt::QueuedConnection);
}

void NavigatorWindow::HideForm() {
    hide();
}

void NavigatorWindow::RestoreForm() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    ShowFullScreen();
}

void NavigatorWindow::BringToFront() {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
        dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        return;
    }
    if (View.ShellReady)
        RestoreForm();
}

void NavigatorWindow::TrayIconMessage(int mouseEvent) {
    if (!View.ShellReady) {
        // A dialog is open: a left click only brings the program and its dialog back.
        if (mouseEvent == 513) {
            RestoreForm();
            if (QWidget* dialog = QApplication::activeModalWidget())
                bringBack(dialog);
        }
        return;
    }
    if (mouseEvent == 513) {
        RestoreForm();
    } else if (mouseEvent == 516) {
        raise();
        ShowTrayMenu();
    }
}

void NavigatorWindow::ShowTrayMenu() {
    const QPoint at = QCursor::pos();
    mnuAut->setText(autostartEntryExists(AutostartEntryName)
                        ? QStringLiteral("Автозапуск отменить")
                        : QStringLiteral("Автозапуск включить"));
    PopupMenu1->popup(at);
}

void NavigatorWindow::mnuAutClick() {
    if (autostartEntryExists(AutostartEntryName))
        deleteAutostartEntry(AutostartEntryName);
    else if (!State.Launcher.isEmpty())
        // The launcher finds the user's program folder; its option keeps the start in the tray.
        writeAutostartEntry(AutostartEntryName, State.Launcher, LauncherAutostartOption);
    else
        writeAutostartEntry(AutostartEntryName,
                            QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath());
}

void NavigatorWindow::mnuHelpClick() {
    shellOpen(dataFile(QStringLiteral("Help.htm")));
}

void NavigatorWindow::mnuAboutProgramClick() {
    View.ShellReady = false;
    showModal(aboutDialog);
    View.ShellReady = true;
}

void NavigatorWindow::mnuExitClick() {
    close();
}

void NavigatorWindow::keyPressEvent(QKeyEvent* e) {
    guarded([&] { FormKeyDown(e->key(), e->modifiers()); });
}

void NavigatorWindow::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    NavigationKey(navigatorKey(key, modifiers));
}

void NavigatorWindow::FormPaint() {
    if (State.RecentreCursor)
        setCursorPos(mapToGlobal(QPoint(width() / 2, height() / 2)));
    State.RecentreCursor = false;
}

void NavigatorWindow::closeEvent(QCloseEvent* e) {
    e->accept();
    if (TrayIcon)
        TrayIcon->hide();
    // Closing the navigator ends the program, also while it sits in the tray.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace orv
