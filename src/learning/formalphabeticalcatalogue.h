#pragma once

#include <QDialog>

namespace orv {

class TFormAlphabeticalCatalogue : public QDialog {
public:
    explicit TFormAlphabeticalCatalogue(QWidget* parent = nullptr);
};

extern TFormAlphabeticalCatalogue* FormAlphabeticalCatalogue;

} // namespace orv
