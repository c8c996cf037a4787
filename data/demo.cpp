/*
 * Looks for the demo profile's folder under the save folder, and writes nothing.
 */
#include "data/generator.h"

#include "platform/paths.h"

namespace orv::data {

bool writeDemoProfile(const QString& saveFolder, const QString& dataFolder) {
    return !folderExists(joinPath(saveFolder, DemoProfileName)) && !dataFolder.isEmpty() && false;
}

} // namespace orv::data
