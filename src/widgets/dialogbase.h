#pragma once
// The one base of every dialog of the three programs. It centres the dialog on the screen
// on every show, runs the dialog's show preparation inside the guard, and binds the
// resources a dialog holds only while it is shown (a profile's queries) and releases them
// when it is hidden, so that nothing keeps a profile's files open behind a closed dialog.

#include <QDialog>
#include <functional>
#include <vector>

namespace orv {

class DialogBase : public QDialog {
public:
    explicit DialogBase(QWidget* parent = nullptr);

    // Show preparation: runs on every show, after the bindings, before the centring.
    virtual void onShown() {}
    // Runs on every hide, before the bindings are released.
    virtual void onHidden() {}

protected:
    // bind runs on every show, release on every hide (also when the show failed).
    void whileShown(std::function<void()> bind, std::function<void()> release);
    // A fixed border with only the system menu and the close button in the title bar.
    void setFixedBorder();

    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    struct Binding {
        std::function<void()> bind;
        std::function<void()> release;
    };
    std::vector<Binding> m_bindings;
};

} // namespace orv
