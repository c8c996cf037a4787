#pragma once
// "Присоединение документов": the two documents of the current object, chosen among the
// ".doc" files of its folder, made new from the template, renamed or detached.

#include "widgets/dialogbase.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace orv {

class DocumentsDialog : public DialogBase {
public:
    explicit DocumentsDialog(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;       // "Документ 1"
    QLabel* Label2 = nullptr;       // "Документ 2"
    QComboBox* ComboBox1 = nullptr; // document 1, editable
    QComboBox* ComboBox2 = nullptr; // document 2, editable
    QPushButton* Button1 = nullptr; // "OK"
    QPushButton* Button2 = nullptr; // "Отмена"
    // The stored names when the dialog was shown.
    QString OldDoc1;
    QString OldDoc2;

    void onShown() override;
    void Button1Click();
    void Button2Click();
};

extern DocumentsDialog* documentsDialog;

} // namespace orv
