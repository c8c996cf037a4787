#pragma once
// The reason the system gives for a failed call, as the user reads it in a message.

#include <QString>

namespace orv {

// The text for an errno value.
QString systemErrorText(int error);

} // namespace orv
