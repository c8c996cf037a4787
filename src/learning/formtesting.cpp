#include "learning/formtesting.h"

#include "platform/placeholder.h"

#include <QLayout>

namespace orv {

TFormTesting* FormTesting = nullptr;

TFormTesting::TFormTesting(QWidget* parent) : TDialogBase(parent) {
    setUpPendingDialog(this, QStringLiteral("Тестирование"));
    LabelSection = new QLabel(this);
    LabelSection->setAlignment(Qt::AlignCenter);
    layout()->addWidget(LabelSection);
}

// Until questions can be asked, a shown test counts as finished.
void TFormTesting::FormShow() {
    TestFinished = true;
}

} // namespace orv
