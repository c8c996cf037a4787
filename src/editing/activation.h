#pragma once
// Activation: opening what the current object stands for (its program or file, one of its
// documents, its folder), as far as the settings allow.

namespace orv {

// Modes, strongest first: 4 the object's program, then its documents, then its folder;
// 3 starts with the first document, 2 with the second; 1 opens the folder only; 0 nothing.
void ActuateObject(int mode);

} // namespace orv
