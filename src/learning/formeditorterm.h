/*
 * Declares the term editor's dialog class and the global pointer to it.
 */
#pragma once

#include "platform/dialogbase.h"

namespace orv {

class TFormEditorTerm : public TDialogBase {
public:
    explicit TFormEditorTerm(QWidget* parent = nullptr);
};

extern TFormEditorTerm* FormEditorTerm;

} // namespace orv
