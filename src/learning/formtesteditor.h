#pragma once

#include "platform/dialogbase.h"
#include "store/dataset.h"

namespace orv {

class TFormTestEditor : public TDialogBase {
public:
    explicit TFormTestEditor(QWidget* parent = nullptr);
    DataSet ADOQuery1; // the questions of the current object
};

extern TFormTestEditor* FormTestEditor;

} // namespace orv
