/*
 * Builds the two buttons of a list dialog and makes the object chosen there the navigator's
 * centre. An empty choice and a failed rebuild each show a message and return false, so the caller
 * can keep its dialog open.
 */
#include "learning/chosenobject.h"

#include "session/navigator.h"
#include "widgets/desktop.h"
#include "widgets/windowhelpers.h"

#include <QPushButton>
#include <QStyle>

namespace orv {

ChoiceButtons choiceButtons(QWidget* dialog) {
    QStyle* style = dialog->style();
    // The dialog is the parent and deletes the buttons; the struct only carries pointers to them.
    ChoiceButtons b{new QPushButton(style->standardIcon(QStyle::SP_DialogOkButton),
                                    QStringLiteral("OK"), dialog),
                    new QPushButton(style->standardIcon(QStyle::SP_DialogCancelButton),
                                    QStringLiteral("Отмена"), dialog)};
    for (QPushButton* button : {b.ok, b.cancel})
        button->setFont(boldFont(button->font(), 19));
    b.ok->setDefault(true);
    return b;
}

bool makeChosenObjectCentre(const std::optional<QString>& objectId) {
    if (!objectId) {
        messageBox(QStringLiteral("Ничего не найдено"));
        return false;
    }
    // The rebuild refuses an object without row or folder and then changes nothing.
    if (!navigator().LoadTree(*objectId)) {
        messageBox(QStringLiteral("Объект не найден!"));
        return false;
    }
    return true;
}

} // namespace orv
