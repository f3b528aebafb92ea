#pragma once

#include "platform/foundation/NSObject.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A folder of resources. The main bundle is resources/ beside the executable.
class NSBundle : public NSObject {
public:
    explicit NSBundle(std::filesystem::path bundlePath);

    static std::shared_ptr<NSBundle> mainBundle();
    // Replaces the main bundle (tests); returns the previous one.
    static std::shared_ptr<NSBundle> setMainBundle(std::shared_ptr<NSBundle> bundle);

    const std::filesystem::path& bundlePath() const { return bundlePath_; }

    // The path of <name>.<type> inside the bundle, or none when there is no such file or when
    // the name or type holds a '/', a ".." or a NUL.
    virtual std::optional<std::string> pathForResourceOfType(std::string_view name, std::string_view type) const;

private:
    std::filesystem::path bundlePath_;
};
