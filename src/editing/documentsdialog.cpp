/*
 * Lets the user choose two document names for the current object and brings files and row into
 * line with them. onShown fills the boxes and remembers the stored names; storeDocuments compares
 * the typed names with these, changes the files one document at a time and writes the row last.
 * Finished file steps are recorded, so that a later error can undo them before it goes on.
 */
#include "editing/documentsdialog.h"

#include "editing/documents.h"
#include "platform/errors.h"
#include "session/navigator.h"
#include "session/programstate.h"
#include "store/dataset.h"
#include "store/layout.h"
#include "store/names.h"
#include "store/objectfields.h"
#include "store/objects.h"
#include "widgets/desktop.h"
#include "widgets/dialogbuttons.h"
#include "widgets/guard.h"
#include "widgets/windowhelpers.h"

#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <vector>

namespace orv {

DocumentsDialog* documentsDialog = nullptr;

namespace {

// One file change of OK, kept so that a later failure can take it back.
struct DocumentStep {
    DocumentAction action;
    QString from; // the template, or the old document
    QString to;
};

void runStep(const DocumentStep& step) {
    if (step.action == DocumentAction::CopyTemplate) {
        copyTemplate(step.from, step.to);
    } else if (step.action == DocumentAction::Rename) {
        // QFile::rename does not overwrite: it fails when the new name is already taken.
        if (!QFile::rename(step.from, step.to))
            throw FileError(QStringLiteral("Не удаётся переименовать документ «%1» в «%2».")
                                .arg(step.from, step.to));
    }
}

void undoSteps(const std::vector<DocumentStep>& done) {
    // The newest step is undone first, because it may occupy a name that an older one needs. If A
    // became B and a fresh A was then made, the fresh A must go before B can be renamed back to A.
    for (auto s = done.rbegin(); s != done.rend(); ++s) {
        // This step is chosen only when nothing stood at the target, so the file removed is the
        // one made by this OK.
        if (s->action == DocumentAction::CopyTemplate)
            QFile::remove(s->to);
        else if (s->action == DocumentAction::Rename)
            QFile::rename(s->to, s->from);
    }
}

// The file change for one document, worked out when the one before it is done.
DocumentStep stepFor(const QString& folder, const QString& newName, const QString& oldName) {
    // An empty name gives an empty path, which counts as not present. A first document therefore
    // leads to a copy of the template, not to a rename.
    const QString newFile = documentFile(folder, newName);
    const QString oldFile = documentFile(folder, oldName);
    const DocumentAction action =
        documentAction(newName.isEmpty(), documentPresent(newFile), documentPresent(oldFile));
    if (action == DocumentAction::CopyTemplate)
        return {action, dataFile(QStringLiteral("Index.doc")), newFile};
    // Without an action the paths may be empty; runStep and undoSteps both pass over such a step.
    return {action, oldFile, newFile};
}

QComboBox* documentBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // Typed text stays out of the list, which shows only files found in the folder.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(260);
    return box;
}

} // namespace

DocumentsDialog::DocumentsDialog(QWidget* parent) : DialogBase(parent) {
    setWindowTitle(QStringLiteral("Присоединение документов"));
    setFixedBorder();

    m_document1Label = new QLabel(QStringLiteral("Документ 1"), this);
    m_document2Label = new QLabel(QStringLiteral("Документ 2"), this);
    for (QLabel* l : {m_document1Label, m_document2Label})
        l->setFont(boldFont(font()));
    m_document1Box = documentBox(this);
    m_document2Box = documentBox(this);
    m_document1Label->setBuddy(m_document1Box);
    m_document2Label->setBuddy(m_document2Box);

    const DialogButtons buttons = okCancelButtons(this);
    m_okButton = buttons.ok;
    m_cancelButton = buttons.cancel;

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->addWidget(m_document1Label, 0, 0);
    fields->addWidget(m_document1Box, 0, 1);
    fields->addWidget(m_document2Label, 1, 0);
    fields->addWidget(m_document2Box, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    layout->addLayout(fields);
    layout->addLayout(buttons.row);
    setFixedSize(420, 140);

    connectGuarded(m_okButton, &QPushButton::clicked, this, &DocumentsDialog::storeDocuments);
    connectGuarded(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void DocumentsDialog::onShown() {
    const QStringList names = documentNames(objectFolder(State.CurrentObjectID));
    for (QComboBox* box : {m_document1Box, m_document2Box}) {
        box->clear();
        box->addItems(names);
    }
    DataSet& table = navigator().table();
    // locateObject moves the table to the object's row, which the fieldText calls below then read.
    const bool found = locateObject(table, State.CurrentObjectID);
    m_oldDocument1 = found ? table.fieldText(col::ConnectDoc1) : QString();
    m_oldDocument2 = found ? table.fieldText(col::ConnectDoc2) : QString();
    // Adding items to an empty box selects the first one and shows its name, so the stored name
    // must be set after the lists are filled.
    m_document1Box->setEditText(m_oldDocument1);
    m_document2Box->setEditText(m_oldDocument2);
    m_document1Box->setFocus();
    m_document1Box->lineEdit()->selectAll();
}

void DocumentsDialog::storeDocuments() {
    const QString doc1 = m_document1Box->currentText();
    const QString doc2 = m_document2Box->currentText();
    for (const QString& name : {doc1, doc2}) {
        // Both names are checked before a file is touched. An empty one passes, since it detaches
        // the document.
        if (!name.isEmpty() && !TestStrigCorrect(name)) {
            messageBox(nameCharactersMessage());
            return;
        }
    }
    DataSet& table = navigator().table();
    const QString id = State.CurrentObjectID;
    // A missing object is also found out before the first file change, so there is nothing to undo
    // yet.
    if (!isLinkToObject(table, id))
        throw DatabaseError(QStringLiteral("Объект «%1» не найден.").arg(id));

    // Document 2 is looked at after document 1's file is done: when both named one file
    // and only document 1 got a new name, document 2 gets a fresh copy under the old name.
    const QString folder = objectFolder(id);
    std::vector<DocumentStep> done;
    try {
        // The names are compared with those read when the dialog was shown. If both boxes hold a
        // new "B" and document 1 was "A", the first pass renames A to B and the second finds B
        // present and only attaches it.
        for (const auto& [name, old] :
             {std::pair{doc1, m_oldDocument1}, std::pair{doc2, m_oldDocument2}}) {
            const DocumentStep step = stepFor(folder, name, old);
            runStep(step);
            // A step is recorded only once it has succeeded, so undoSteps does not try to reverse
            // the one that failed.
            done.push_back(step);
        }
        // Both names go into the row after the files are ready; an error here still takes the file
        // changes back.
        SetObjectFields(table, id, {{col::ConnectDoc1, doc1}, {col::ConnectDoc2, doc2}});
    } catch (...) {
        undoSteps(done);
        // The error leaves before accept is reached, so the dialog stays open with the typed
        // names.
        throw;
    }
    accept();
}

} // namespace orv
