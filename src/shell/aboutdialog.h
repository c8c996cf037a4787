#pragma once

#include "widgets/dialogbase.h"
#include <QLabel>
#include <QPushButton>

namespace orv {

class AboutDialog : public DialogBase {
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QPushButton* OKButton = nullptr;
};

extern AboutDialog* aboutDialog;

} // namespace orv
