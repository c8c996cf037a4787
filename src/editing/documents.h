#pragma once
// The attached documents of an object: files "<name>.doc" in the object's folder, whose
// names (without ".doc") the row keeps in ConnectDoc1 and ConnectDoc2.

#include <QString>
#include <QStringList>

namespace orv {

inline const QString DocumentExtension = QStringLiteral(".doc");

// The file of a stored document name, or an empty text when the name is none: empty, or
// one that no dialog could have stored (a path, a forbidden character).
QString documentFile(const QString& objectFolder, const QString& name);
// True when something stands at the path, a dangling link included.
bool documentPresent(const QString& file);
// The names of the ".doc" files of the folder, hidden ones included, in name order.
QStringList documentNames(const QString& objectFolder);

// What OK does with the file of one document, given the new text and the old name.
enum class DocumentAction {
    None,         // an existing document is attached, or the document is detached
    CopyTemplate, // a fresh document from "Index.doc"
    Rename,       // the old document takes the new name
};
DocumentAction documentAction(bool newEmpty, bool newExists, bool oldExists);

// The largest template a new document is made from.
inline constexpr qint64 MaxDocumentTemplateBytes = 64ll << 20;
// A new document, the user's to edit, with the template's content. Read by the bounded reader
// and written by the one writer inside the profile folder, so a link at its name is replaced
// and one among the folders refused. Raises FileError naming the file and the reason.
void copyTemplate(const QString& templateFile, const QString& document);

} // namespace orv
