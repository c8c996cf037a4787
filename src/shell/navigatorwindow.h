#pragma once
// The navigator: a borderless full-screen picture on which the object tree is drawn.

#include "session/navigator.h"
#include "shell/fractal.h"
#include "shell/navigationkeys.h"
#include "shell/navigatorcanvas.h"
#include "shell/picturemenus.h"
#include "shell/spheretree.h"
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

// The two clicks on the tray icon the navigator answers.
enum class TrayClick { Left, Right };

class NavigatorWindow : public QWidget, public Navigator {
public:
    explicit NavigatorWindow(QWidget* parent = nullptr);
    ~NavigatorWindow() override;

    // Components.
    QTimer* m_moveTimer = nullptr; // 40 ms, drives the move animation
    // Once a view has rested a while, the memory its moves freed goes back to the system.
    QTimer* m_restTimer = nullptr;
    NavigatorCanvas* m_canvas = nullptr;
    DataSet m_objects;          // table Main of the open profile
    DataSet m_firstBranchQuery; // spare queries of the branch dialogs
    DataSet m_secondBranchQuery;
    QMenu* m_trayMenu = nullptr;
    QAction* m_autostartAction = nullptr;
    QAction* m_helpAction = nullptr;
    QAction* m_aboutAction = nullptr;
    QAction* m_exitAction = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;

    // Resources loaded once at start.
    NavigatorPictures Pictures; // FrameImages, MaskImages
    QImage NavigatorImage;
    QImage NavigatorMask;             // pixel source of every sphere hit test
    AnimatedCursor m_centreCursor;    // over the centre sphere
    AnimatedCursor m_navigatorCursor; // elsewhere on the navigator
    std::unique_ptr<CursorPlayer> m_cursorPlayer;
    std::unique_ptr<ObjectMenu> m_objectMenu;
    std::unique_ptr<PlaceMenu> m_placeMenu;
    bool MouseAttached = false;    // LoadProfile attaches the mouse handlers
    bool StartHidden = false;      // decided once the tray icon is really shown
    QTimer* m_trayWatch = nullptr; // gives the icon to a tray that appears after start-up

    // Kept from one view to the next: what the figures keep of the pictures for this
    // window's canvas, and what the rebuilds keep of the open profile.
    KeptPictures KeptDrawing;
    TreeCaches ProfileCaches;

    // Start-up and window (navigatorwindow.cpp).
    void loadResources();
    void hideTrayIcon();
    void onKeyDown(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void onCanvasPainted();
    void onResize();
    // Asks for a profile and opens it; after a failed open the dialog comes back. Left
    // without a choice, the program ends, or, when a profile was open, that one stays.
    void LoadProfile();
    // Steps after the choice: open ProfileName's table, show its root, attach the mouse.
    // A failure closes the table and drops the tree, then raises. False, with nothing open,
    // when the user declined to set right what would lead outside the profile.
    bool OpenChosenProfile();
    // The table closed and unbound, no tree, a black picture.
    void CloseProfile();
    // Window size to scale, picture size and canvas (the first half of onResize).
    void ApplySize();
    void hideToTray();
    void restoreWindow();
    // A second start asked for the program: the open dialog, or else the navigator as the
    // tray's click restores it, comes to the front.
    void BringToFront();
    void onTrayClick(TrayClick click);
    void ShowTrayMenu();
    bool HasTray() const;
    void toggleAutostart();
    void showHelp();
    void showAbout();
    void exitProgram();
    // Shows the window over the whole screen, without relying on a window manager.
    void ShowFullScreen();

    // The one rebuild: new centre, new tree, drawn at rest. All or nothing: without row or
    // folder it returns false and changes nothing; an error leaves the previous view. A
    // pictogram that cannot be decoded is reported once and its sphere drawn without it.
    bool LoadTree(const QString& objectId) override;
    DataSet& table() override { return m_objects; }
    DataSet& query1() override { return m_firstBranchQuery; }
    DataSet& query2() override { return m_secondBranchQuery; }
    bool mayLeaveCentre() override;
    void DrawAtRest();
    // "Orvanta — <profile>: <centre's name>" while a profile is open, "Orvanta" otherwise;
    // the accessible name is the centre's name.
    void ShowTitle();
    QImage& Canvas() { return m_canvas->drawable(); }
    void Repaint();

    // Mouse and animation (navigation.cpp).
    void onMouseMove(int X, int Y);
    void onMouseDown(Qt::MouseButton button, int X, int Y);
    void onAnimationTick();
    void ShowCursorFor(bool overCentre);
    void CursorToMiddle();
    // The learning gate before the centre is left: in learning mode the test's title names
    // the centre and, with test questions on, the test runs when runTest says so; then the
    // pointer goes to the middle. False when an unfinished test keeps the user here.
    bool passLearningGate(bool runTest);
    // What pointing at neighbour place i does: past the learning gate (its test only when
    // mayTest), the move to the object there, or the second menu on a free place.
    void pointAtPlace(int i, bool mayTest);
    bool placeOccupied(int i) const;

    // The keyboard (navigationkeys.cpp): the moves and menus of the pointer.
    void onNavigationKey(const KeyCommand& key);
    void openObjectMenu(); // the first picture menu, on the centre
    void lightObjectMenuButton(int button);
    void lightPlaceMenuButton(int button);

    // Picture-menu clicks and the command table (menucommands.cpp).
    void onObjectMenuClick(int X, int Y);
    // The command of the first menu's lit button, with the redraw before and the rebuild
    // after that its row asks for.
    void runObjectMenuCommand();
    void onPlaceMenuClick(int X, int Y);

private:
    QSet<QString> m_reportedPictures; // damaged pictograms already shown, by file version
    QString m_lastProfile;            // the profile opened last; empty before the first
    bool m_choosingProfile = false;   // LoadProfile is running (its dialog is a nested loop)

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

extern NavigatorWindow* navigatorWindow;

} // namespace orv
