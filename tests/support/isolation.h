#pragma once
// Test and benchmark programs point the XDG folders into a temporary folder, so that
// nothing they run touches the user's home.

#include <QString>

namespace orv::test {
void pointUserFoldersInto(const QString& folder);
}
