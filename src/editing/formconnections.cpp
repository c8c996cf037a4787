#include "editing/formconnections.h"

namespace orv {

TFormConnections* FormConnections = nullptr;

TFormConnections::TFormConnections(QWidget* parent) : QDialog(parent) {
    Edit1 = new QLineEdit(this);
}
void TFormConnections::FormShow() {}
void TFormConnections::Button1Click() {}
void TFormConnections::Button2Click() {}
void TFormConnections::showEvent(QShowEvent* e) { QDialog::showEvent(e); }

} // namespace orv
