#pragma once
// The navigator: a borderless full-screen picture on which the object tree is drawn.

#include "session/navigator.h"
#include "shell/fractal.h"
#include "shell/navigationkeys.h"
#include "shell/navigatorcanvas.h"
#include "shell/picturemenus.h"
#include "store/dataset.h"
#include "widgets/animatedcursor.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QSet>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace orv {

class NavigatorWindow : public QWidget, public Navigator {
public:
    explicit NavigatorWindow(QWidget* parent = nullptr);
    ~NavigatorWindow() override;

    // Components.
    QTimer* Timer1 = nullptr; // 40 ms, drives the move animation
    NavigatorCanvas* Image1 = nullptr;
    DataSet ADOTable1; // table Main of the open profile
    DataSet ADOQuery1; // spare queries of the branch dialogs
    DataSet ADOQuery2;
    QMenu* PopupMenu1 = nullptr; // the tray menu
    QAction* mnuAut = nullptr;
    QAction* mnuHelp = nullptr;
    QAction* mnuAboutProgram = nullptr;
    QAction* mnuExit = nullptr;
    QSystemTrayIcon* TrayIcon = nullptr;

    // Resources loaded once at start.
    NavigatorPictures Pictures; // FrameImages, MaskImages
    QImage NavigatorImage;
    QImage NavigatorMask;         // pixel source of every sphere hit test
    AnimatedCursor CustomCursor1; // over the centre sphere
    AnimatedCursor CustomCursor2; // elsewhere on the navigator
    std::unique_ptr<CursorPlayer> Cursors;
    std::unique_ptr<ObjectMenu> PicMenu1;
    std::unique_ptr<PlaceMenu> PicMenu2;
    bool MouseAttached = false;  // LoadProfile attaches the mouse handlers
    bool StartHidden = false;    // decided once the tray icon is really shown
    QTimer* TrayWatch = nullptr; // gives the icon to a tray that appears after start-up

    // Start-up and window (formshell.cpp).
    void FormCreate();
    void FormDestroy();
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void FormPaint();
    void FormResize();
    // Asks for a profile and opens it; after a failed open the dialog comes back. Left
    // without a choice, the program ends, or, when a profile was open, that one stays.
    void LoadProfile();
    // Steps after the choice: open ProfileName's table, show its root, attach the mouse.
    // A failure closes the table and drops the tree, then raises. False, with nothing open,
    // when the user declined to set right what would lead outside the profile.
    bool OpenChosenProfile();
    // The table closed and unbound, no tree, a black picture.
    void CloseProfile();
    // Form size to scale, picture size and canvas (the first half of FormResize).
    void ApplySize();
    void HideForm();
    void RestoreForm();
    // A second start asked for the program: the open dialog, or else the navigator as the
    // tray's click restores it, comes to the front.
    void BringToFront();
    void TrayIconMessage(int mouseEvent); // 513 left button down, 516 right button down
    void ShowTrayMenu();
    bool HasTray() const;
    void mnuAutClick();
    void mnuHelpClick();
    void mnuAboutProgramClick();
    void mnuExitClick();
    // Shows the window over the whole screen, without relying on a window manager.
    void ShowFullScreen();

    // The one rebuild: new centre, new tree, drawn at rest. All or nothing: without row or
    // folder it returns false and changes nothing; an error leaves the previous view. A
    // pictogram that cannot be decoded is reported once and its sphere drawn without it.
    bool LoadTree(const QString& objectId) override;
    DataSet& table() override { return ADOTable1; }
    DataSet& query1() override { return ADOQuery1; }
    DataSet& query2() override { return ADOQuery2; }
    bool MayLeaveCentre() override;
    void DrawAtRest();
    // "Orvanta — <profile>: <centre's name>" while a profile is open, "Orvanta" otherwise.
    void ShowTitle();
    QImage& Canvas() { return Image1->Canvas; }
    void Repaint();

    // Mouse and animation (navigation.cpp).
    void FormMouseMove(int X, int Y);
    void FormMouseDown(Qt::MouseButton button, int X, int Y);
    void Timer1Timer();
    void ShowCursorFor(bool overCentre);
    void CursorToMiddle();
    // The learning gate before the centre is left: in learning mode the test's title names
    // the centre and, with test questions on, the test runs when runTest says so; then the
    // pointer goes to the middle. False when an unfinished test keeps the user here.
    bool PassLearningGate(bool runTest);
    // What pointing at neighbour place i does: past the learning gate (its test only when
    // mayTest), the move to the object there, or the second menu on a free place.
    void PointAtPlace(int i, bool mayTest);
    bool PlaceOccupied(int i) const;

    // The keyboard (navigationkeys.cpp): the moves and menus of the pointer.
    void NavigationKey(const KeyCommand& key);
    void OpenObjectMenu(); // the first picture menu, on the centre
    void LightObjectMenuButton(int button);
    void LightPlaceMenuButton(int button);

    // Picture-menu clicks and the command table (menucommands.cpp).
    void PicMenu1Click(int X, int Y);
    // The command of the first menu's lit button, with the redraw before and the rebuild
    // after that its row asks for.
    void RunObjectMenuCommand();
    void PicMenu2Click(int X, int Y);

private:
    QSet<QString> m_reportedPictures; // damaged pictograms already shown, by file version
    QString m_lastProfile;            // the profile opened last; empty before the first

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

extern NavigatorWindow* navigatorWindow;

} // namespace orv
