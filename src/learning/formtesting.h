#pragma once
// The test of an object, run before the user may leave it in learning mode.

#include "store/dataset.h"

#include "platform/dialogbase.h"
#include <QLabel>

namespace orv {

class TFormTesting : public TDialogBase {
public:
    explicit TFormTesting(QWidget* parent = nullptr);
    QLabel* LabelSection = nullptr; // title: the name of the object under test
    bool TestFinished = false;      // the last test shown was completed
    DataSet ADOQuery1;              // the questions of the object

    void FormShow() override;
};

extern TFormTesting* FormTesting;

} // namespace orv
