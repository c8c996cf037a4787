#pragma once
// The two menus made of pictures that are drawn straight onto the navigator's picture.

#include <QImage>
#include <QRect>
#include <QString>
#include <array>

namespace orv {

struct MenuButton {
    qint32 X = 0;    // left edge inside the menu picture
    qint32 Y = 0;    // top edge
    quint8 Code = 0; // page * 10 + place; the command reported when lit is Code + 1
    QImage Normal;   // "...b.jpg"
    QImage Lit;      // "...w.jpg"
};

// The first menu: four pages of seven buttons, opened on the centre sphere.
class ObjectMenu {
public:
    // The pages; a page's buttons report page * 10 + their place (0..6) + 1.
    enum PageNumber : quint8 { FirstPage = 0, ActivationPage = 1, EditingPage = 2, BranchPage = 3 };
    // What a lit button reports. Place 0 of a page leads back to the first page (on the
    // first page it closes the menu); 35 has no command.
    enum Code : quint8 {
        NoButton = 0,
        CloseMenu = 1,
        ToEditingPage = 2,
        OpenSettings = 3,
        ChangeProfile = 4,
        ToggleMark = 5,
        ToActivationPage = 6,
        ToBranchPage = 7,
        BackFromActivation = 11,
        OpenSearch = 12,
        OpenSecondDocument = 13,
        OpenFirstDocument = 14,
        OpenObjectFolder = 15,
        StartObjectProgram = 16,
        OpenCatalogue = 17,
        BackFromEditing = 21,
        OpenTermEditor = 22,
        RenameCentre = 23,
        OpenDocuments = 24,
        ChooseObjectProgram = 25,
        OpenPictogramEditor = 26,
        OpenTestEditor = 27,
        BackFromBranches = 31,
        OpenProgress = 32,
        ExchangeWithMarked = 33,
        SwapBranches = 34,
        JumpToMarked = 36,
        DeleteBranch = 37,
    };

    QImage Background;
    QImage BackgroundMarked;
    QImage MenuMask;
    QImage ButtonMask;
    QImage ButtonMaskBitmap;
    std::array<std::array<MenuButton, 7>, 4> Buttons;
    quint8 Page = FirstPage;
    quint8 Command = NoButton;
    qint8 KeyButton = -1; // the button the arrow keys lit last; -1 since the last Show

    void Load(const QString& dataFolder);
    // Both return the rectangle of the target they drew into.
    QRect Show(int cx, int cy, double scaleX, double scaleY, QImage& target);
    QRect Hover(int cx, int cy, int mx, int my, double scaleX, double scaleY, QImage& target);
    // Lights the button of the keyboard's choice (0..6 on the page shown) and no other, and
    // sets Command as Hover does.
    QRect Light(int cx, int cy, int button, double scaleX, double scaleY, QImage& target);
};

// The second menu: three buttons, opened on a free position around the centre.
class PlaceMenu {
public:
    // What a lit button reports.
    enum Code : quint8 { NoButton = 0, NewObject = 1, MoveMarkedBranch = 2, AttachProfile = 3 };

    QImage Background;
    QImage MenuMask;
    QImage ButtonMask;
    QImage ButtonMaskBitmap;
    std::array<MenuButton, 3> Buttons;
    quint8 Command = NoButton;
    quint8 Direction = 0;
    qint8 KeyButton = -1; // the button the arrow keys lit last; -1 since the last Show

    void Load(const QString& dataFolder);
    // Both return the rectangle of the target they drew into.
    QRect Show(int cx, int cy, double scaleX, double scaleY, QImage& target);
    QRect Hover(int cx, int cy, int mx, int my, double scaleX, double scaleY, QImage& target);
    // Lights button 0..2 of the keyboard's choice and no other; Command as Hover sets it.
    QRect Light(int cx, int cy, int button, double scaleX, double scaleY, QImage& target);
};

} // namespace orv
