#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace orv {

class TAboutBox : public QDialog {
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};

extern TAboutBox* AboutBox;

} // namespace orv
