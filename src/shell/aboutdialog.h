/*
 * Declares the about dialog and its global pointer; the widget pointers are null until the
 * constructor sets them.
 */
#pragma once

#include "widgets/dialogbase.h"
#include <QLabel>
#include <QPushButton>

namespace orv {

class AboutDialog : public DialogBase {
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    QLabel* m_picture = nullptr;
    QLabel* m_productName = nullptr;
    QPushButton* m_okButton = nullptr;
};

extern AboutDialog* aboutDialog;

} // namespace orv
