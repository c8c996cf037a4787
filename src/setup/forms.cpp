/*
 * Creates the three setup forms and deletes them in reverse order, clearing each global pointer
 * after its form.
 */
#include "setup/forms.h"

#include "setup/form1.h"
#include "setup/form2.h"
#include "setup/form3.h"

namespace orv::setup {

void createForms() {
    Form1 = new TForm1();
    Form2 = new TForm2();
    Form3 = new TForm3();
}

void destroyForms() {
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
}

} // namespace orv::setup
