/*
 * Runs the registered bindings first to last on a real show and releases them last to first on a
 * real hide.
 */
#include "widgets/dialogbase.h"

#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QShowEvent>

namespace orv {

DialogBase::DialogBase(QWidget* parent) : QDialog(parent) {}

void DialogBase::whileShown(std::function<void()> bind, std::function<void()> release) {
    m_bindings.push_back({std::move(bind), std::move(release)});
}

void DialogBase::setFixedBorder() {
    makeFixedDialog(this);
}

void DialogBase::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous())
        return; // the window system showing it again (un-minimised) is no new show
    // One guard holds all of it: a bind that throws skips the later ones and onShown(), yet the
    // dialog is still centred.
    guarded([this] {
        for (const Binding& b : m_bindings)
            if (b.bind)
                b.bind();
        onShown();
    });
    centreOnScreen(this);
}

void DialogBase::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (e->spontaneous())
        return;
    guarded([this] { onHidden(); });
    // A release also runs when its bind was never reached.
    for (auto b = m_bindings.rbegin(); b != m_bindings.rend(); ++b)
        if (b->release)
            guarded(b->release);
}

} // namespace orv
