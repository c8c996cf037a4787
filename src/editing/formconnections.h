#pragma once
// "Имя объекта": renames the current object, or creates a new object at a free position.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace orv {

class TFormConnections : public QDialog {
public:
    explicit TFormConnections(QWidget* parent = nullptr);
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr; // "OK"
    QPushButton* Button2 = nullptr; // "Отмена"
    bool RenameMode = false;        // true: rename the current object; false: new object at Slot
    quint8 Slot = 0;                // free direction 0..5 around the centre

    void FormShow();
    void Button1Click();
    void Button2Click();

protected:
    // The new row and both links in one change: all of it is stored, or none of it.
    void CreateObject(const QString& parent, int k, const QString& id, const QString& name);
    void showEvent(QShowEvent* e) override;
};

extern TFormConnections* FormConnections;

} // namespace orv
