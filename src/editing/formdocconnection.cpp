/*
 * Constructs a dialog whose only own setting is the title given to the placeholder setup.
 */
#include "editing/formdocconnection.h"

#include "platform/placeholder.h"

namespace orv {

TFormDocConnection* FormDocConnection = nullptr;

TFormDocConnection::TFormDocConnection(QWidget* parent) : TDialogBase(parent) {
    setUpPendingDialog(this, QStringLiteral("Документы объекта"));
}

} // namespace orv
