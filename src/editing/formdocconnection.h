/*
 * Declares a dialog with its constructor and one global pointer.
 */
#pragma once

#include "platform/dialogbase.h"

namespace orv {

class TFormDocConnection : public TDialogBase {
public:
    explicit TFormDocConnection(QWidget* parent = nullptr);
};

extern TFormDocConnection* FormDocConnection;

} // namespace orv
