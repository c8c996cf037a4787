/*
 * Translates between stored document names and ".doc" files, and decides what must happen to a
 * file when a name changes. The decision in documentAction uses three flags only and touches no
 * file; copyTemplate does the writing.
 */
#include "editing/documents.h"

#include "platform/filereader.h"
#include "platform/filewriter.h"
#include "platform/paths.h"
#include "store/layout.h"
#include "store/names.h"

#include <QDir>
#include <QFileInfo>

namespace orv {

QString documentFile(const QString& objectFolder, const QString& name) {
    if (!TestStrigCorrect(name))
        return QString();
    return joinPath(objectFolder, name + DocumentExtension);
}

bool documentPresent(const QString& file) {
    // exists() follows a link and is false for a dangling one, hence the second test: the name is
    // taken all the same.
    const QFileInfo info(file);
    return !file.isEmpty() && (info.exists() || info.isSymLink());
}

QStringList documentNames(const QString& objectFolder) {
    // Only ".doc" in this spelling: "<name>.doc" is the file a stored name stands for.
    const QFileInfoList files =
        QDir(objectFolder)
            .entryInfoList({QStringLiteral("*") + DocumentExtension},
                           QDir::Files | QDir::Hidden | QDir::CaseSensitive,
                           QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    QStringList names;
    for (const QFileInfo& f : files) {
        const QString name = f.fileName().chopped(DocumentExtension.size());
        // A file called just ".doc" leaves an empty name, which would mean no document.
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

DocumentAction documentAction(bool newEmpty, bool newExists, bool oldExists) {
    // Detaching leaves the old file in place. With "A" stored and "B" typed, an existing B is
    // attached as it is; otherwise A is renamed if present, or B is made from the template.
    if (newEmpty || newExists)
        return DocumentAction::None;
    return oldExists ? DocumentAction::Rename : DocumentAction::CopyTemplate;
}

void copyTemplate(const QString& templateFile, const QString& document) {
    writeFileInside(profileFolder(), document, readFile(templateFile, {MaxDocumentTemplateBytes}));
}

} // namespace orv
