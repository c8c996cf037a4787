/*
 * Fills a dialog the caller supplies with a title, a centred notice and a close button; showing it
 * is left to the caller.
 */
#include "platform/placeholder.h"

#include "platform/window.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

void setUpPendingDialog(QDialog* dialog, const QString& caption) {
    dialog->setWindowTitle(caption);
    // The dialog owns everything made here and takes one layout, so call this once per dialog.
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(QStringLiteral("Эта функция появится в следующей версии."), dialog);
    label->setAlignment(Qt::AlignCenter);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), dialog);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    dialog->setFixedSize(360, 120);
}

} // namespace orv
