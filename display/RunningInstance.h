#pragma once

#include <filesystem>
#include <string>

// The instance that already runs on this data folder, found on the session bus. Its GApplication
// is unique under an id that names the data folder, so that instances on other data folders,
// even on one bus, never find each other.
class RunningInstance {
public:
    // baseId with one more part made from the folder's path.
    static std::string applicationIdFor(const std::string& baseId, const std::filesystem::path& dataFolder);

    // Asks the instance registered under applicationId to present its window, as a second launch
    // of a unique GApplication does; false when no such instance is on the session bus (there is
    // no bus, or the running instance is on another one or has no window, so never registered).
    static bool presentWindow(const std::string& applicationId);
};
