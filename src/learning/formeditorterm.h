#pragma once

#include <QDialog>

namespace orv {

class TFormEditorTerm : public QDialog {
public:
    explicit TFormEditorTerm(QWidget* parent = nullptr);
};

extern TFormEditorTerm* FormEditorTerm;

} // namespace orv
