#pragma once

#include "platform/dialogbase.h"

namespace orv {

class TFormIntegrationProfile : public TDialogBase {
public:
    explicit TFormIntegrationProfile(QWidget* parent = nullptr);
    quint8 Slot = 0; // free position where the other tree is attached
};

extern TFormIntegrationProfile* FormIntegrationProfile;

} // namespace orv
