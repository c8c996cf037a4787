#pragma once

#include <QDialog>

namespace orv {

class TForm2 : public QDialog {
public:
    explicit TForm2(QWidget* parent = nullptr);
};

extern TForm2* Form2;

} // namespace orv
