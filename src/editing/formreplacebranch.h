#pragma once

#include <QDialog>

namespace orv {

class TFormRePlaceBranch : public QDialog {
public:
    explicit TFormRePlaceBranch(QWidget* parent = nullptr);
};

extern TFormRePlaceBranch* FormRePlaceBranch;

} // namespace orv
