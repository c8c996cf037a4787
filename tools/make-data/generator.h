#pragma once
// Writes the Data folder: every picture, both cursors, the icon, the templates, the help
// pages and the small settings files. Nothing in Data is drawn by hand.

#include <QString>

namespace orv::data {

void writeDataFolder(const QString& folder);

// The small demo profile in Russian; written only when the Save folder does not hold it.
// Returns false when it was there already.
bool writeDemoProfile(const QString& saveFolder, const QString& dataFolder);
inline const QString DemoProfileName = QStringLiteral("Демонстрация");

} // namespace orv::data
