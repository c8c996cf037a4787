#pragma once
// What the keys do in the navigator: the same moves, menus and commands as the pointer.

#include <Qt>
#include <span>

namespace orv {

enum class KeyAction {
    None,
    Quit,       // Esc: ends the program, as it always did
    Connection, // 1..6, also on the keypad: the neighbour on that connection
    Left,       // the arrows: the nearest neighbour in that direction; in a menu, its buttons
    Right,
    Up,
    Down,
    Parent, // Backspace: connection 1 of an object that is not the root
    Root,   // Home
    Enter,  // activates the centre as a click on it does; in a menu, the lit button
    Menu,   // the menu key or Shift+F10: the first picture menu
    Help,   // F1
    Search, // Ctrl+F
};

struct KeyCommand {
    KeyAction action = KeyAction::None;
    int connection = 0; // 1..6 for KeyAction::Connection
};

KeyCommand navigatorKey(int key, Qt::KeyboardModifiers modifiers);

// The neighbour places an arrow tries, the nearest to its direction first: the place straight
// that way, then those 60 degrees off it (Left and Right), or the two places 30 degrees off it
// (Up and Down, which no place lies straight along). Ties go to the upper place for Left and
// Right, to the left one for Up and Down.
std::span<const int> arrowPlaces(KeyAction arrow);

} // namespace orv
