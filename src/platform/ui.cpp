#include "platform/ui.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

namespace orv {

UiHooks& uiHooks() {
    static UiHooks hooks;
    return hooks;
}

static QString title() {
    return QApplication::applicationName().isEmpty() ? QStringLiteral("Orvanta")
                                                     : QApplication::applicationName();
}

void messageBox(const QString& text) {
    if (uiHooks().messageBox)
        return uiHooks().messageBox(text);
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok);
    box.exec();
}

void errorBox(const QString& text) {
    if (uiHooks().errorBox)
        return uiHooks().errorBox(text);
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok);
    box.exec();
}

bool confirmBox(const QString& text) {
    if (uiHooks().confirmBox)
        return uiHooks().confirmBox(text);
    QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int showModal(QDialog* dialog) {
    if (uiHooks().showModal)
        return uiHooks().showModal(dialog);
    return dialog->exec();
}

void shellOpen(const QString& target) {
    if (uiHooks().shellOpen)
        return uiHooks().shellOpen(target);
    const QUrl url =
        target.contains(QStringLiteral("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
    QDesktopServices::openUrl(url);
}

void shellStart(const QString& program, const QString& workingFolder) {
    if (uiHooks().shellStart)
        return uiHooks().shellStart(program, workingFolder);
    QProcess::startDetached(program, {}, workingFolder);
}

void setCursorPos(const QPoint& global) {
    if (uiHooks().setCursorPos)
        return uiHooks().setCursorPos(global);
    QCursor::setPos(global);
}

QDateTime now() {
    return uiHooks().now ? uiHooks().now() : QDateTime::currentDateTime();
}

} // namespace orv
