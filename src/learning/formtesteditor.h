#pragma once

#include "store/dataset.h"
#include <QDialog>

namespace orv {

class TFormTestEditor : public QDialog {
public:
    explicit TFormTestEditor(QWidget* parent = nullptr);
    DataSet ADOQuery1; // the questions of the current object
};

extern TFormTestEditor* FormTestEditor;

} // namespace orv
