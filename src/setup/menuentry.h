#pragma once
// Menu shortcuts: a shortcut is a desktop entry (Type=Application) that starts a program
// in its working folder.

#include <QString>

namespace orv::setup {

// The file name of a shortcut: ".desktop" is added unless the name already ends in it,
// in any letter case.
QString linkFileName(const QString& linkName);

// Writes the shortcut linkName into the folder of a shell location (see shellFolder), in
// its subfolder when one is given, made when missing; a location that is itself an
// existing folder is used as it is. An existing shortcut of the same name is replaced.
// False when there is no such folder, the target is neither file nor folder, the name is
// empty, a value is one no desktop entry can hold, or the entry cannot be written.
bool CreateShortcut(const QString& location, const QString& target, const QString& arguments,
                    const QString& linkName, const QString& subfolder,
                    const QString& workingFolder);

} // namespace orv::setup
