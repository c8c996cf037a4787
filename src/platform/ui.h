#pragma once
// The user-facing services every program takes from the desktop, each through one function
// so that tests can record or answer them: message boxes, modal shows, shell opening,
// the mouse cursor position and "now".

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace orv {

// A plain message box; lines are separated by "\n".
void messageBox(const QString& text);
// The standard error box of the program.
void errorBox(const QString& text);
// A question with the buttons "Да" and "Нет"; true for "Да".
bool confirmBox(const QString& text);
// Shows a dialog modally and returns its result code.
int showModal(QDialog* dialog);
// Opens a document, folder or address with the desktop's handler (xdg-open).
void shellOpen(const QString& target);
// Starts an executable file detached, in the given working folder.
void shellStart(const QString& program, const QString& workingFolder);
// Moves the mouse cursor to a point in global screen coordinates.
void setCursorPos(const QPoint& global);
QDateTime now();

// Test hooks. An empty function restores the real behaviour.
struct UiHooks {
    std::function<void(const QString&)> messageBox;
    std::function<void(const QString&)> errorBox;
    std::function<bool(const QString&)> confirmBox;
    std::function<int(QDialog*)> showModal;
    std::function<void(const QString& target)> shellOpen;
    std::function<void(const QString& program, const QString& folder)> shellStart;
    std::function<void(const QPoint&)> setCursorPos;
    std::function<QDateTime()> now;
};
UiHooks& uiHooks();

} // namespace orv
