/*
 * Builds the buttons as children of the dialog; the row has no parent until a caller lays it out.
 */
#include "widgets/dialogbuttons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace orv {

DialogButtons okCancelButtons(QWidget* dialog) {
    DialogButtons b{new QPushButton(QStringLiteral("OK"), dialog),
                    new QPushButton(QStringLiteral("Отмена"), dialog), new QHBoxLayout};
    b.ok->setDefault(true);
    for (QPushButton* button : {b.ok, b.cancel}) {
        button->setMinimumWidth(96);
        b.row->addWidget(button);
    }
    // The stretch pushes both buttons right.
    b.row->insertStretch(0, 1);
    return b;
}

} // namespace orv
