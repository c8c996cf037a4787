#pragma once
// The reason the system gives for a failed call, as the user reads it in a message.

#include <QString>

namespace orv {

// The text for an errno value: the common reasons in Russian, the system's own text for the
// rare ones that have no Russian text here.
QString systemErrorText(int error);

} // namespace orv
