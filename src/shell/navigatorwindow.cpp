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
#include "settings/settingsdialog.h"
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

    m_moveTimer = new QTimer(this);
    m_moveTimer->setInterval(40);
    m_moveTimer->setTimerType(Qt::PreciseTimer);
    connectGuarded(m_moveTimer, &QTimer::timeout, this, &NavigatorWindow::onAnimationTick);
    // Not after every move, where it would cost a frame's time, but when the user has stopped;
    // a move started meanwhile rests again at its end.
    m_restTimer = new QTimer(this);
    m_restTimer->setSingleShot(true);
    m_restTimer->setInterval(500);
    QObject::connect(m_restTimer, &QTimer::timeout, this, [this] {
        guarded([this] {
            if (!m_moveTimer->isActive())
                ReturnFreedMemory();
        });
    });

    m_canvas = new NavigatorCanvas(this);
    m_canvas->setCursor(Qt::CrossCursor);

    m_trayMenu = new QMenu(this);
    m_autostartAction = m_trayMenu->addAction(QStringLiteral("Автозапуск включить"));
    m_trayMenu->addSeparator();
    m_helpAction = m_trayMenu->addAction(QStringLiteral("Справка"));
    m_aboutAction = m_trayMenu->addAction(QStringLiteral("О программе"));
    m_trayMenu->addSeparator();
    m_exitAction = m_trayMenu->addAction(QStringLiteral("Выход"));
    connectGuarded(m_autostartAction, &QAction::triggered, this, &NavigatorWindow::toggleAutostart);
    connectGuarded(m_helpAction, &QAction::triggered, this, &NavigatorWindow::showHelp);
    connectGuarded(m_aboutAction, &QAction::triggered, this, &NavigatorWindow::showAbout);
    connectGuarded(m_exitAction, &QAction::triggered, this, &NavigatorWindow::exitProgram);

    m_cursorPlayer = std::make_unique<CursorPlayer>(m_canvas);
    // The menu objects exist even when their pictures fail to load at start.
    m_objectMenu = std::make_unique<ObjectMenu>();
    m_placeMenu = std::make_unique<PlaceMenu>();

    // A tray can appear after start-up (a panel started later): it gets the icon then.
    m_trayWatch = new QTimer(this);
    m_trayWatch->setInterval(2000);
    QObject::connect(m_trayWatch, &QTimer::timeout, this, [this] {
        if (m_trayIcon && !m_trayIcon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
            m_trayIcon->show();
    });

    setNavigator(this);
    guarded([this] { loadResources(); });
}

NavigatorWindow::~NavigatorWindow() {
    hideTrayIcon();
    setNavigator(nullptr);
}

static QImage loadDataPicture(const QString& name) {
    return readJpeg(dataFile(name));
}

void NavigatorWindow::loadResources() {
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
    AnimatedCursor* cursors[2] = {&m_centreCursor, &m_navigatorCursor};
    for (int i = 0; i < 2; ++i)
        *cursors[i] = loadCursorReported(dataFile(cursorFiles[i]));

    m_objectMenu->Load(dataFolder());
    m_placeMenu->Load(dataFolder());

    const QIcon icon = readIconFile(dataFile(QStringLiteral("Favorites.ico")));
    m_trayIcon = new QSystemTrayIcon(icon, this);
    m_trayIcon->setToolTip(QStringLiteral("Логические диаграммы"));
    QObject::connect(m_trayIcon, &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger)
                             guarded([this] { onTrayClick(TrayClick::Left); });
                         else if (reason == QSystemTrayIcon::Context)
                             guarded([this] { onTrayClick(TrayClick::Right); });
                     });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_trayIcon->show();
    m_trayWatch->start();

    State.Autorun = ReadAutorunFile(dataFile(QStringLiteral("Autorun.dat")));
    StartHidden = startedElsewhere && HasTray();
}

bool NavigatorWindow::HasTray() const {
    return m_trayIcon && m_trayIcon->isVisible();
}

void NavigatorWindow::hideTrayIcon() {
    if (m_trayIcon)
        m_trayIcon->hide();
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
    guarded([this] { onResize(); });
}

void NavigatorWindow::ApplySize() {
    View.ScaleX = width() / DesignWidth;
    View.ScaleY = height() / DesignHeight;
    m_canvas->setGeometry(rect());
    m_canvas->resizeCanvas(size());
    KeptDrawing.stretches.setCanvasSize(Canvas().size());
}

void NavigatorWindow::onResize() {
    ApplySize();
    // After the resize has been handled: the profile dialog is a nested event loop.
    QMetaObject::invokeMethod(
        this, [this] { guarded([this] { LoadProfile(); }); }, Qt::QueuedConnection);
}

void NavigatorWindow::LoadProfile() {
    if (m_choosingProfile)
        return; // a resize while the profile dialog is open only rescales
    m_choosingProfile = true;
    struct Reset {
        bool& choosing;
        ~Reset() {
            choosing = false;
            View.ShellReady = true;
        }
    } reset{m_choosingProfile};

    View.ShellReady = false;
    ClearScreen(Canvas(), Canvas().rect());
    Repaint();
    bool ask = true;
    if (State.Autorun.Active) {
        profileChooser->m_autorunBox->setChecked(true);
        State.Autorun.Active = false;
        State.ProfileName = State.Autorun.ProfileName;
        // A stored name is outside input too: only a real profile under Save is opened.
        ask = !ProfileNameCorrect(State.ProfileName) || !folderExists(profileFolder());
    }
    for (;;) {
        if (ask) {
            const QString before = State.ProfileName;
            const int result = profileChooser->run();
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
        m_objects.setConnection(connectionString());
        m_objects.setTableName(QStringLiteral("Main"));
        // A fault that would lead outside the profile, kept by the user, keeps it closed.
        if (!RecoverProfile(m_objects, profileFolder())) {
            CloseProfile();
            return false;
        }
        // The check's listing of the folder runs while the table is read.
        FolderListing listing(profileFolder());
        m_objects.openTable();
        if (CheckAndOfferRepair(m_objects, listing) == CheckResult::Unsafe) {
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
    m_objects.close();
    m_objects.setConnection(QString());
    // No tree outlives its table: a move would animate objects of a closed profile.
    DeleteTree(View.RootSphere);
    View.NeighbourIDs.fill(NoLink);
    State.CurrentObjectID.clear();
    // The closed profile's pictures are let go; the navigator's own stay stretched.
    KeptDrawing.forgetViews(Pictures);
    ProfileCaches.pictures.clear();
    ProfileCaches.folders.forget();
    MouseAttached = false;
    ShowTitle();
    if (!Canvas().isNull())
        ClearScreen(Canvas(), Canvas().rect());
    Repaint();
}

bool NavigatorWindow::LoadTree(const QString& objectId) {
    BuiltView problems;
    if (!RebuildTree(m_objects, ProfileCaches, objectId, &problems))
        return false;
    ShowTitle();
    DrawAtRest();
    m_restTimer->start();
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
        setAccessibleName(QString());
        return;
    }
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
    // A screen reader says where the user is: the centre object.
    setAccessibleName(shortLine(View.RootSphere->Name));
}

void NavigatorWindow::DrawAtRest() {
    // The moves that follow stretch what this figure lettered.
    Pictures.NamesOverPictograms = settingsDialog && settingsDialog->namesOverPictograms();
    m_canvas->DrawAtRest(KeptDrawing, Pictures, View.ScaleX, View.ScaleY, View.RootSphere.get());
    Repaint();
}

void NavigatorWindow::Repaint() {
    m_canvas->ShowChanges();
}

void NavigatorWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Minimised with a modal dialog (a window manager minimises the navigator with its
    // dialog), it stays where the window manager can show it again.
    if (e->type() == QEvent::WindowStateChange && isMinimized() && HasTray() &&
        !QApplication::activeModalWidget())
        QMetaObject::invokeMethod(
            this, [this] { guarded([this] { hideToTray(); }); }, Qt::QueuedConnection);
}

void NavigatorWindow::hideToTray() {
    hide();
}

void NavigatorWindow::restoreWindow() {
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
        restoreWindow();
}

void NavigatorWindow::onTrayClick(TrayClick click) {
    if (!View.ShellReady) {
        // A dialog is open: a left click only brings the program and its dialog back.
        if (click == TrayClick::Left) {
            restoreWindow();
            if (QWidget* dialog = QApplication::activeModalWidget())
                bringBack(dialog);
        }
        return;
    }
    if (click == TrayClick::Left) {
        restoreWindow();
    } else {
        raise();
        ShowTrayMenu();
    }
}

void NavigatorWindow::ShowTrayMenu() {
    const QPoint at = QCursor::pos();
    m_autostartAction->setText(autostartEntryExists(AutostartEntryName)
                                   ? QStringLiteral("Автозапуск отменить")
                                   : QStringLiteral("Автозапуск включить"));
    m_trayMenu->popup(at);
}

void NavigatorWindow::toggleAutostart() {
    if (autostartEntryExists(AutostartEntryName))
        deleteAutostartEntry(AutostartEntryName);
    else if (!State.Launcher.isEmpty())
        // The launcher finds the user's program folder; its option keeps the start in the tray.
        writeAutostartEntry(AutostartEntryName, State.Launcher, LauncherAutostartOption);
    else
        writeAutostartEntry(AutostartEntryName,
                            QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath());
}

void NavigatorWindow::showHelp() {
    shellOpen(dataFile(QStringLiteral("Help.htm")));
}

void NavigatorWindow::showAbout() {
    View.ShellReady = false;
    showModal(aboutDialog);
    View.ShellReady = true;
}

void NavigatorWindow::exitProgram() {
    close();
}

void NavigatorWindow::keyPressEvent(QKeyEvent* e) {
    guarded([&] { onKeyDown(e->key(), e->modifiers()); });
}

void NavigatorWindow::onKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    onNavigationKey(navigatorKey(key, modifiers));
}

void NavigatorWindow::onCanvasPainted() {
    if (State.RecentreCursor)
        setCursorPos(mapToGlobal(QPoint(width() / 2, height() / 2)));
    State.RecentreCursor = false;
}

void NavigatorWindow::closeEvent(QCloseEvent* e) {
    e->accept();
    hideTrayIcon();
    // Closing the navigator ends the program, also while it sits in the tray.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace orv
