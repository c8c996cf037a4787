#pragma once
// Activation: opening what the current object stands for (its program or file, one of its
// documents, its folder), as far as the settings allow.

#include <QString>

namespace orv {

// Modes, strongest first: 4 the object's program, then its documents, then its folder;
// 3 starts with the first document, 2 with the second; 1 opens the folder only; 0 nothing.
void ActuateObject(int mode);

// The object's program or file as its row names it: the name in the working folder (the
// stored folder, taken against the object's folder; the object's folder when none is
// stored). An executable program is started there; a file, folder or web address is
// opened by the desktop; a bare name is looked for on the search path.
void StartIntegratedObject(const QString& objectFolder, const QString& activatePath,
                           const QString& activateName);

} // namespace orv
