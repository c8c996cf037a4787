#pragma once
// Dialogs whose work comes with later releases open as a plain box with their caption
// and a close button, so that every command of the menus leads somewhere.

class QDialog;
class QString;

namespace orv {
void setUpPendingDialog(QDialog* dialog, const QString& caption);
}
