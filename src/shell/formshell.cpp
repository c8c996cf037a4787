/*
 * Runs the navigator's full-screen window, its tray icon and its popup menu. The constructor
 * builds the widgets, then FormCreate loads the pictures, cursors, icon and autorun settings. A
 * resize sets the scale and queues LoadProfile, which settles on a profile, opens its table,
 * builds the sphere tree and draws it. State.ShellReady is false while the profile dialog or the
 * about box is open, and tray messages are ignored during that time.
 */
#include "shell/formshell.h"

#include "learning/formtesteditor.h"
#include "learning/formtesting.h"
#include "platform/errors.h"
#include "platform/guard.h"
#include "platform/jpeg.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "profiles/formchoiceprofile.h"
#include "settings/autorunfile.h"
#include "settings/runvalue.h"
#include "shell/aboutbox.h"
#include "shell/spheretree.h"
#include "store/layout.h"
#include "store/state.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace orv {

TFormShell* FormShell = nullptr;

TFormShell::TFormShell(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Shell"));
    setWindowFlag(Qt::FramelessWindowHint);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    // An interval of 40 ms gives at most 25 ticks a second. The precise type avoids the 5 percent
    // tolerance of Qt's default coarse timers.
    Timer1 = new QTimer(this);
    Timer1->setInterval(40);
    Timer1->setTimerType(Qt::PreciseTimer);
    connectGuarded(Timer1, &QTimer::timeout, this, &TFormShell::Timer1Timer);

    Image1 = new TNavigatorPicture(this);
    Image1->setCursor(Qt::CrossCursor);

    PopupMenu1 = new QMenu(this);
    mnuAut = PopupMenu1->addAction(QStringLiteral("Автозапуск включить"));
    PopupMenu1->addSeparator();
    mnuHelp = PopupMenu1->addAction(QStringLiteral("Справка"));
    mnuAboutProgram = PopupMenu1->addAction(QStringLiteral("О программе"));
    PopupMenu1->addSeparator();
    mnuExit = PopupMenu1->addAction(QStringLiteral("Выход"));
    connectGuarded(mnuAut, &QAction::triggered, this, &TFormShell::mnuAutClick);
    connectGuarded(mnuHelp, &QAction::triggered, this, &TFormShell::mnuHelpClick);
    connectGuarded(mnuAboutProgram, &QAction::triggered, this, &TFormShell::mnuAboutProgramClick);
    connectGuarded(mnuExit, &QAction::triggered, this, &TFormShell::mnuExitClick);

    Cursors = std::make_unique<CursorPlayer>(Image1);
    // The menu objects exist even when their pictures fail to load at start.
    PicMenu1 = std::make_unique<TPicMenu1>();
    PicMenu2 = std::make_unique<TPicMenu2>();

    // Guarded, so that a failed load does not abandon the constructor. What was set up before the
    // failure stays, and the tray icon may not have been made, which is why other methods test
    // TrayIcon first.
    guarded([this] { FormCreate(); });
}

TFormShell::~TFormShell() {
    FormDestroy();
}

static QImage loadDataPicture(const QString& name) {
    return readJpeg(dataFile(name));
}

// An exception from the pictures or from the icon skips everything after it, including the autorun
// settings, which are read last. A cursor that fails to load is reported and passed over.
void TFormShell::FormCreate() {
    if (State.ProgramFolder.isEmpty())
        State.ProgramFolder = executableFolder();
    // Started from elsewhere (autostart): begin in the tray, where there is one.
    StartHidden = State.ProgramFolder.toUpper() != currentDir().toUpper() &&
                  QSystemTrayIcon::isSystemTrayAvailable();

    // The first index is 0 for a plain sphere and 1 for a marked one, the second is the level, so
    // the names run from frame00.jpg to frame13.jpg. The masks start at level 1 because level 0 is
    // drawn without a pictogram.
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
    for (int i = 0; i < 2; ++i) {
        try {
            *cursors[i] = readAniCursor(dataFile(cursorFiles[i]));
        } catch (const Error&) {
            messageBox(QStringLiteral("Cursor not loaded"));
        }
    }

    PicMenu1->Load(dataFolder());
    PicMenu2->Load(dataFolder());

    const QString iconFile = dataFile(QStringLiteral("Favorites.ico"));
    // A QIcon made from a file name can be non-null even when the file cannot be read, so the list
    // of sizes is checked as well.
    const QIcon icon(iconFile);
    if (icon.isNull() || icon.availableSizes().isEmpty())
        throw FileError(QStringLiteral("Не удаётся загрузить значок «%1».").arg(iconFile));
    TrayIcon = new QSystemTrayIcon(icon, this);
    TrayIcon->setToolTip(QStringLiteral("Логические диаграммы"));
    QObject::connect(TrayIcon, &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // Trigger is passed on as 513 and Context as 516, the two codes
                         // TrayIconMessage tells apart. Other reasons, such as a double click, are
                         // ignored.
                         if (reason == QSystemTrayIcon::Trigger)
                             guarded([this] { TrayIconMessage(513); });
                         else if (reason == QSystemTrayIcon::Context)
                             guarded([this] { TrayIconMessage(516); });
                     });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        TrayIcon->show();
    else
        StartHidden = false;

    State.Autorun = ReadAutorunFile(dataFile(QStringLiteral("Autorun.dat")));
}

void TFormShell::FormDestroy() {
    if (TrayIcon)
        TrayIcon->hide();
}

// Uses the screen the window is on, or the primary screen when it has none, so the window stays on
// its monitor when it is restored.
void TFormShell::ShowFullScreen() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s)
        setGeometry(s->geometry());
    showFullScreen();
    raise();
    activateWindow();
}

void TFormShell::resizeEvent(QResizeEvent*) {
    guarded([this] { FormResize(); });
}

// The two axes are scaled independently, so a window with another aspect ratio than the design
// stretches the figure. The canvas is resized along with the widget so that both cover the same
// pixels.
void TFormShell::ApplySize() {
    State.ScaleX = width() / DesignWidth;
    State.ScaleY = height() / DesignHeight;
    Image1->setGeometry(rect());
    Image1->resizeCanvas(size());
}

// The scale changes at once, while loading waits in the event queue until the resize event has
// returned.
void TFormShell::FormResize() {
    ApplySize();
    // After the resize has been handled: the profile dialog is a nested event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The first attempt has already cleared Autorun.Active, so the retry shows the profile
            // dialog even if the failed name came from the autorun settings. A failure of the
            // retry itself queues nothing more.
            if (!guarded([this] { LoadProfile(); }) && !ADOTable1.active() &&
                !State.ProfileName.isEmpty()) {
                // The chosen profile could not be opened: ask again rather than sit black.
                QMetaObject::invokeMethod(
                    this, [this] { guarded([this] { LoadProfile(); }); }, Qt::QueuedConnection);
            }
        },
        Qt::QueuedConnection);
}

void TFormShell::LoadProfile() {
    static bool running = false;
    if (running)
        return; // a resize while the profile dialog is open only rescales
    running = true;
    // Runs on every way out, including an exception while the database is opened. Without it a
    // failed load would leave the flag set, and no later call could load a profile.
    struct Reset {
        ~Reset() {
            running = false;
            State.ShellReady = true;
        }
    } reset;

    State.ShellReady = false;
    ClearScreen(Canvas(), Canvas().rect());
    Repaint();
    // The autorun profile serves one load only: the flag is cleared here, so the next load asks
    // the user. The dialog also opens when the stored name is empty or the profile's folder no
    // longer exists.
    if (State.Autorun.Active) {
        FormChoiceProfile->AutorunCheckBox->setChecked(true);
        State.Autorun.Active = false;
        State.ProfileName = State.Autorun.ProfileName;
        if (State.ProfileName.isEmpty() || !folderExists(profileFolder()))
            showModal(FormChoiceProfile);
    } else {
        showModal(FormChoiceProfile);
    }
    State.ShellReady = true;
    // Without a profile there is nothing to show, and closing the window ends the program through
    // closeEvent.
    if (State.ProfileName.isEmpty()) {
        close();
        return;
    }
    OpenChosenProfile();
}

// The main table and both test queries are closed before the connection is changed, so none of
// them stays open on the previous profile. MouseAttached is set last and keeps its old value when
// a step before it throws.
void TFormShell::OpenChosenProfile() {
    State.DatabasePath = databasePathOf(State.ProfileName);
    ADOTable1.close();
    FormTesting->ADOQuery1.close();
    FormTestEditor->ADOQuery1.close();
    ADOTable1.setConnection(connectionString());
    ADOTable1.setTableName(QStringLiteral("Main"));
    ADOTable1.openTable();
    LoadTree(RootObjectID);
    MouseAttached = true;
}

// When RebuildTree returns false nothing is redrawn, and the window goes on showing what it had.
void TFormShell::LoadTree(const QString& objectId) {
    if (!RebuildTree(ADOTable1, objectId))
        return;
    DrawAtRest();
}

void TFormShell::DrawAtRest() {
    Image1->DrawAtRest(Pictures, State.ScaleX, State.ScaleY, State.RootSphere.get());
    Repaint();
}

void TFormShell::Repaint() {
    Image1->ShowChanges();
}

// Minimising hides the window only while the tray icon is visible, since the icon is then the way
// to bring it back. The hiding is queued so that the state change is finished first.
void TFormShell::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && isMinimized() && TrayIcon &&
        TrayIcon->isVisible())
        QMetaObject::invokeMethod(
            this, [this] { guarded([this] { HideForm(); }); }, Qt::QueuedConnection);
}

void TFormShell::HideForm() {
    hide();
}

void TFormShell::RestoreForm() {
    // Clears just the minimised bit and leaves the other window states alone.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    ShowFullScreen();
}

// Ignored until the shell is ready, so neither the window nor the menu comes up over an open
// profile dialog or about box.
void TFormShell::TrayIconMessage(int mouseEvent) {
    if (!State.ShellReady)
        return;
    if (mouseEvent == 513) {
        RestoreForm();
    } else if (mouseEvent == 516) {
        raise();
        const QPoint at = QCursor::pos();
        // The text is chosen each time the menu opens, so it also follows a run value that was
        // changed elsewhere.
        mnuAut->setText(RunValueExists(RunValueName) ? QStringLiteral("Автозапуск отменить")
                                                     : QStringLiteral("Автозапуск включить"));
        PopupMenu1->popup(at);
    }
}

// Asks for the run value again instead of relying on the menu text. The stored path is absolute,
// so it does not depend on the current folder at login.
void TFormShell::mnuAutClick() {
    if (RunValueExists(RunValueName))
        DeleteRunValue(RunValueName);
    else
        WriteRunValue(RunValueName,
                      QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath());
}

void TFormShell::mnuHelpClick() {
    shellOpen(dataFile(QStringLiteral("Help.htm")));
}

void TFormShell::mnuAboutProgramClick() {
    State.ShellReady = false;
    showModal(AboutBox);
    State.ShellReady = true;
}

void TFormShell::mnuExitClick() {
    close();
}

void TFormShell::keyPressEvent(QKeyEvent* e) {
    guarded([&] { FormKeyDown(e->key()); });
}

void TFormShell::FormKeyDown(int key) {
    if (key == Qt::Key_Escape)
        close();
}

// Recentring happens once per request, because the flag is cleared afterwards. In a window of 1280
// by 1024 the cursor goes to (640, 512).
void TFormShell::FormPaint() {
    if (State.RecentreCursor)
        setCursorPos(mapToGlobal(QPoint(width() / 2, height() / 2)));
    State.RecentreCursor = false;
}

// The quit is queued so that this event is finished first. It is needed when the window is hidden
// too, because a hidden window does not count as the last one closing.
void TFormShell::closeEvent(QCloseEvent* e) {
    e->accept();
    if (TrayIcon)
        TrayIcon->hide();
    // Closing the navigator ends the program, also while it sits in the tray.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace orv
