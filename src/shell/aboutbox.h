/*
 * Declares the shell's about box, with its icon, product name and OK button, and the global
 * pointer to it.
 */
#pragma once

#include "platform/dialogbase.h"
#include <QLabel>
#include <QPushButton>

namespace orv {

class TAboutBox : public TDialogBase {
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QPushButton* OKButton = nullptr;
};

extern TAboutBox* AboutBox;

} // namespace orv
