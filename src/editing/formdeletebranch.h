#pragma once

#include <QDialog>

namespace orv {

class TFormDeleteBranch : public QDialog {
public:
    explicit TFormDeleteBranch(QWidget* parent = nullptr);
};

extern TFormDeleteBranch* FormDeleteBranch;

} // namespace orv
