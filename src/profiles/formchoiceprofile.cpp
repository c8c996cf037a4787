/*
 * Supplies a dialog that reports an empty list with no selection; its constructor creates the
 * check box alone.
 */
#include "profiles/formchoiceprofile.h"

namespace orv {

// Constructing a dialog does not set this pointer.
TFormChoiceProfile* FormChoiceProfile = nullptr;

TFormChoiceProfile::TFormChoiceProfile(QWidget* parent) : QDialog(parent) {
    AutorunCheckBox = new QCheckBox(QStringLiteral("Автозапуск"), this);
}
int TFormChoiceProfile::itemCount() const { return 0; }
// Agrees with the count of 0: no index is valid for itemName.
int TFormChoiceProfile::selectedIndex() const { return -1; }
QString TFormChoiceProfile::itemName(int) const { return {}; }
void TFormChoiceProfile::FormShow() {}
void TFormChoiceProfile::BitBtn1Click() {}
void TFormChoiceProfile::BitBtn2Click() {}
void TFormChoiceProfile::BitBtn3Click() {}
void TFormChoiceProfile::BitBtn4Click() {}
void TFormChoiceProfile::BitBtn5Click() {}
void TFormChoiceProfile::BitBtn6Click() {}
void TFormChoiceProfile::showEvent(QShowEvent* e) { QDialog::showEvent(e); }

} // namespace orv
