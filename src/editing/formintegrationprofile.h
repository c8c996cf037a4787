#pragma once

#include <QDialog>

namespace orv {

class TFormIntegrationProfile : public QDialog {
public:
    explicit TFormIntegrationProfile(QWidget* parent = nullptr);
    quint8 Slot = 0; // free position where the other tree is attached
};

extern TFormIntegrationProfile* FormIntegrationProfile;

} // namespace orv
