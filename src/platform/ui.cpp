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

// A text can carry a name the user never typed (a file name, a name read from a file): a
// box holds at most MaxLines lines of at most MaxLineLength characters, a longer line keeps
// its start and its end (where a path has its file name) around "…".
static constexpr qsizetype MaxLineLength = 300;
static constexpr qsizetype MaxLines = 30;

static QString elided(const QString& text) {
    const QString ellipsis = QStringLiteral("…");
    // The line breaks of the first lines only: a text of a million lines is not split whole.
    QStringList lines;
    qsizetype at = 0;
    while (lines.size() <= MaxLines) {
        const qsizetype end = text.indexOf(u'\n', at);
        lines << text.mid(at, end < 0 ? -1 : end - at);
        if (end < 0)
            break;
        at = end + 1;
    }
    if (lines.size() > MaxLines) {
        lines.resize(MaxLines - 1);
        lines << ellipsis;
    }
    const qsizetype tail = MaxLineLength / 3;
    for (QString& line : lines) {
        if (line.size() <= MaxLineLength)
            continue;
        qsizetype head = MaxLineLength - tail - 1, from = line.size() - tail;
        // Never half of a character outside the basic plane.
        if (line[head].isLowSurrogate())
            --head;
        if (line[from].isLowSurrogate())
            ++from;
        line = line.left(head) + ellipsis + line.mid(from);
    }
    return lines.join(u'\n');
}

void messageBox(const QString& text) {
    const QString shown = elided(text);
    if (uiHooks().messageBox)
        return uiHooks().messageBox(shown);
    QMessageBox box(QMessageBox::NoIcon, title(), shown, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText); // a name that looks like markup is shown as typed
    box.exec();
}

void errorBox(const QString& text) {
    const QString shown = elided(text);
    if (uiHooks().errorBox)
        return uiHooks().errorBox(shown);
    QMessageBox box(QMessageBox::Critical, title(), shown, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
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
