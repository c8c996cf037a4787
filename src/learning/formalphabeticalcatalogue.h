/*
 * Declares a dialog with nothing beyond its constructor, and the global pointer to it.
 */
#pragma once

#include "platform/dialogbase.h"

namespace orv {

class TFormAlphabeticalCatalogue : public TDialogBase {
public:
    explicit TFormAlphabeticalCatalogue(QWidget* parent = nullptr);
};

extern TFormAlphabeticalCatalogue* FormAlphabeticalCatalogue;

} // namespace orv
