#pragma once

#include <QDialog>

namespace orv {

class TFormDocConnection : public QDialog {
public:
    explicit TFormDocConnection(QWidget* parent = nullptr);
};

extern TFormDocConnection* FormDocConnection;

} // namespace orv
