#pragma once
// "Имя объекта": renames the current object, or creates a new object at a free position.

#include "widgets/dialogbase.h"
#include <QLineEdit>
#include <QPushButton>

namespace orv {

class ObjectNameDialog : public DialogBase {
public:
    explicit ObjectNameDialog(QWidget* parent = nullptr);
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr; // "OK"
    QPushButton* Button2 = nullptr; // "Отмена"
    bool RenameMode = false;        // true: rename the current object; false: new object at Slot
    quint8 Slot = 0;                // free direction 0..5 around the centre

    void onShown() override;
    void Button1Click();
    void Button2Click();
};

extern ObjectNameDialog* objectNameDialog;

} // namespace orv
