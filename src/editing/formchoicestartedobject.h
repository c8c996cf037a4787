#pragma once

#include <QDialog>

namespace orv {

class TFormChoiceStartedObject : public QDialog {
public:
    explicit TFormChoiceStartedObject(QWidget* parent = nullptr);
};

extern TFormChoiceStartedObject* FormChoiceStartedObject;

} // namespace orv
