#pragma once

#include <QDialog>

namespace orv {

class TFormEditProfile : public QDialog {
public:
    explicit TFormEditProfile(QWidget* parent = nullptr);
};

extern TFormEditProfile* FormEditProfile;

} // namespace orv
