#pragma once
// "Имя объекта": renames the current object, or creates a new object at a free position.

#include "widgets/dialogbase.h"
#include <QLineEdit>
#include <QPushButton>

namespace orv {

class ObjectNameDialog : public DialogBase {
public:
    explicit ObjectNameDialog(QWidget* parent = nullptr);
    QLineEdit* m_nameEdit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_renameMode = false; // true: rename the current object; false: new object at m_slot
    quint8 m_slot = 0;         // free direction 0..5 around the centre

    void onShown() override;
    void applyName(); // "OK"
};

extern ObjectNameDialog* objectNameDialog;

} // namespace orv
