/*
 * Builds a dialog with a column of seven checkboxes, ticked at first, above an OK button;
 * SetSubMenu enables or greys the second and third together.
 */
#include "settings/formadjustment.h"

#include <QVBoxLayout>

namespace orv {

TFormAdjustment* FormAdjustment = nullptr;

TFormAdjustment::TFormAdjustment(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Настройки"));
    auto* layout = new QVBoxLayout(this);
    QCheckBox** boxes[] = {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4,
                           &CheckBox5, &CheckBox6, &CheckBox7};
    // The array holds the addresses of the members, so its order decides both which member gets
    // each box and its place in the column.
    for (QCheckBox** b : boxes) {
        *b = new QCheckBox(this);
        (*b)->setChecked(true);
        layout->addWidget(*b);
    }
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    layout->addWidget(Button1);
}

void TFormAdjustment::SetSubMenu(bool enabled) {
    CheckBox2->setEnabled(enabled);
    CheckBox3->setEnabled(enabled);
}
void TFormAdjustment::LoadSettings() {}
void TFormAdjustment::CheckBox1Click() {}
void TFormAdjustment::Button1Click() {}

} // namespace orv
