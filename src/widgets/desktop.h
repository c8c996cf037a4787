#pragma once
// The user-facing services every program takes from the desktop, each through one function
// so that tests can record or answer them: message boxes, modal shows, shell opening,
// the mouse cursor position and "now".

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QMessageBox;
class QTranslator;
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
// Opens a document, folder or address with the desktop's opener (xdg-open), started in the
// user's home folder so that neither it nor what it starts holds a folder of a profile. When
// the opener cannot start, or reports that nothing opens that kind of file, the user is told
// what could not be opened and why; true when it started.
bool shellOpen(const QString& target);
// "Не удаётся открыть «target»:" and the reason on a second line.
QString cannotOpenMessage(const QString& target, const QString& reason);
// Starts an executable file detached, in the given working folder; when it cannot start, the
// user is told so and the result is false.
bool shellStart(const QString& program, const QString& workingFolder);
// Moves the mouse cursor to a point in global screen coordinates.
void setCursorPos(const QPoint& global);
QDateTime now();

// The box a message, an error or a question is shown in: its text plain (a name that looks
// like markup is shown as typed) and elided.
enum class BoxKind { Message, Error, Question };
std::unique_ptr<QMessageBox> makeBox(BoxKind kind, const QString& text);

// Test hooks. An empty function restores the real behaviour.
struct DesktopHooks {
    std::function<void(const QString&)> messageBox;
    std::function<void(const QString&)> errorBox;
    std::function<bool(const QString&)> confirmBox;
    std::function<int(QDialog*)> showModal;
    // The opener's part only: why the target could not be opened, empty when it was.
    std::function<QString(const QString& target)> shellOpen;
    // Whether the program started.
    std::function<bool(const QString& program, const QString& folder)> shellStart;
    std::function<void(const QPoint&)> setCursorPos;
    std::function<QDateTime()> now;
};
DesktopHooks& desktopHooks();

// Qt's own texts (standard buttons, the colour dialog, the context menus of text fields) in
// Russian, from Qt's translation qtbase_ru; the translator belongs to the application. Null,
// with the texts left as they are and one line on standard error, when the translation is
// not installed.
QTranslator* loadQtRussianTexts();

} // namespace orv
