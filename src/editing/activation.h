#pragma once
// Activation: opening what the current object stands for (its program or file, one of its
// documents, its folder), as far as the settings allow.

namespace orv {

// Where activation starts, strongest first; each mode falls back to the weaker kinds: the
// object's program, then document 1, then document 2, then the object's folder.
enum class ActivationMode {
    Nothing,
    FromFolder,
    FromDocument2,
    FromDocument1,
    FromProgram,
};

void activateCurrentObject(ActivationMode mode);

} // namespace orv
