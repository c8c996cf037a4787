/*
 * Holds the steps that finder dialogs have in common. CentreFoundObject goes from the choice
 * through the navigator's permission to the rebuild and stops with false at the first that fails;
 * the other functions forward list keys, build the buttons and make the callbacks that bind and
 * release a data set.
 */
#include "learning/foundobject.h"

#include "session/navigator.h"
#include "store/dataset.h"
#include "store/layout.h"
#include "widgets/desktop.h"
#include "widgets/windowhelpers.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

namespace orv {

bool CentreFoundObject(const std::optional<QString>& objectId) {
    if (!objectId) {
        messageBox(QStringLiteral("Ничего не найдено"));
        return false;
    }
    Navigator& n = navigator();
    // Asked before the rebuild, while the old centre is still in place. A refusal adds no message
    // here.
    if (!n.mayLeaveCentre())
        return false;
    // The rebuild refuses an object without row or folder and then changes nothing.
    if (!n.LoadTree(*objectId)) {
        messageBox(QStringLiteral("Объект не найден!"));
        return false;
    }
    return true;
}

bool passListKey(QEvent* event, QWidget* list) {
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Delivered directly, so the keyboard focus stays in the text field. Returning true lets
        // the caller's event filter keep the key from the field; key releases are not forwarded.
        QApplication::sendEvent(list, event);
        return true;
    default:
        return false;
    }
}

FinderButtons finderButtons(QDialog* dialog, int okLeft, int cancelLeft, int top) {
    QStyle* style = dialog->style();
    const FinderButtons b{new QPushButton(style->standardIcon(QStyle::SP_DialogOkButton),
                                          QStringLiteral("OK"), dialog),
                          new QPushButton(style->standardIcon(QStyle::SP_DialogCancelButton),
                                          QStringLiteral("Отмена"), dialog)};
    for (QPushButton* button : {b.ok, b.cancel})
        button->setFont(boldFont(button->font(), 19));
    // Each button is 177 wide: with lefts of 69 and 267 the first ends at 246, a gap of 21.
    b.ok->setGeometry(okLeft, top, 177, 33);
    b.cancel->setGeometry(cancelLeft, top, 177, 33);
    b.ok->setDefault(true);
    return b;
}

std::function<void()> holdOpenProfile(DataSet& data) {
    // The data set is captured by reference and must outlive the callback. The connection string
    // is read at each call, not when the callback is made.
    return [&data] { data.setConnection(connectionString()); };
}

std::function<void()> releaseProfile(DataSet& data) {
    return [&data] {
        // Closed first, so no open rows remain when the connection is cleared.
        data.close();
        data.setConnection(QString());
    };
}

} // namespace orv
