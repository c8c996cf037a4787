#include "profiles/formnewprofile.h"

namespace orv {

TFormNewProfile* FormNewProfile = nullptr;

TFormNewProfile::TFormNewProfile(QWidget* parent) : QDialog(parent) {
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
}
void TFormNewProfile::BitBtn1Click() {}
void TFormNewProfile::BitBtn2Click() {}

} // namespace orv
