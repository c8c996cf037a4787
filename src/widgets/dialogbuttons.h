#pragma once
// The row of "OK" and "Отмена" at the bottom right of the editing dialogs.

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace orv {

struct DialogButtons {
    QPushButton* ok;
    QPushButton* cancel;
    QHBoxLayout* row;
};
DialogButtons okCancelButtons(QWidget* dialog);

} // namespace orv
