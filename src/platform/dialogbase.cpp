/*
 * Runs registered bind steps in order before FormShow, and their releases in reverse order after
 * FormHide, ignoring events that come from the window system.
 */
#include "platform/dialogbase.h"

#include "platform/guard.h"
#include "platform/window.h"

#include <QShowEvent>

namespace orv {

TDialogBase::TDialogBase(QWidget* parent) : QDialog(parent) {}

void TDialogBase::whileShown(std::function<void()> bind, std::function<void()> release) {
    m_bindings.push_back({std::move(bind), std::move(release)});
}

void TDialogBase::setFixedBorder() {
    makeFixedDialog(this);
}

void TDialogBase::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous())
        return; // the window system showing it again (un-minimised) is no new show
    // A bind that throws skips the later binds and FormShow, yet their releases still run at the
    // hide.
    guarded([this] {
        for (const Binding& b : m_bindings)
            if (b.bind)
                b.bind();
        FormShow();
    });
    centreOnScreen(this);
}

void TDialogBase::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (e->spontaneous())
        return;
    guarded([this] { FormHide(); });
    // Each release is guarded separately, so one that raises an error does not stop the rest.
    for (auto b = m_bindings.rbegin(); b != m_bindings.rend(); ++b)
        if (b->release)
            guarded(b->release);
}

} // namespace orv
