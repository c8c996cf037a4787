#include "editing/formdocconnection.h"

#include "platform/placeholder.h"

namespace orv {

TFormDocConnection* FormDocConnection = nullptr;

TFormDocConnection::TFormDocConnection(QWidget* parent) : QDialog(parent) {
    setUpPendingDialog(this, QStringLiteral("Документы объекта"));
}

} // namespace orv
