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
    QLabel* m_document1Label = nullptr;  // "Документ 1"
    QLabel* m_document2Label = nullptr;  // "Документ 2"
    QComboBox* m_document1Box = nullptr; // editable
    QComboBox* m_document2Box = nullptr; // editable
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    // The stored names when the dialog was shown.
    QString m_oldDocument1;
    QString m_oldDocument2;

    void onShown() override;
    void storeDocuments(); // "OK"
};

extern DocumentsDialog* documentsDialog;

} // namespace orv
