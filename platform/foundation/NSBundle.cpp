/*
 * Resolves resource files inside a bundle folder and keeps one process-wide main bundle, created
 * on first use as resources beside the executable. Every read or replacement of the main bundle
 * goes through one mutex, so a caller's shared pointer stays valid after another thread swaps the
 * main bundle.
 */
#include "platform/foundation/NSBundle.h"

#include <mutex>
#include <system_error>
#include <utility>

namespace {
std::filesystem::path executableDirectory()
{
    std::error_code error;
    // The error-code overloads never throw: when /proc/self/exe cannot be read, the working
    // directory stands in for the executable's folder.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : executable.parent_path();
}

// A resource is a file of the bundle's own folder: a name that could lead elsewhere
// (a folder separator, a parent, an absolute path, a NUL that ends the path early) names none.
bool isPlainFileName(std::string_view name)
{
    // Any ".." counts, even inside a name such as a..b.
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos
        && name.find("..") == std::string_view::npos;
}

std::mutex& mainBundleMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<NSBundle>& mainBundleSlot()
{
    static auto bundle = std::make_shared<NSBundle>(executableDirectory() / "resources");
    return bundle;
}
}

NSBundle::NSBundle(std::filesystem::path bundlePath)
    : bundlePath_(std::move(bundlePath))
{
}

std::shared_ptr<NSBundle> NSBundle::mainBundle()
{
    // Returns a copy of the pointer while the lock is held; the static slot is first built here or
    // in setMainBundle, both under the same lock.
    std::lock_guard lock(mainBundleMutex());
    return mainBundleSlot();
}

std::shared_ptr<NSBundle> NSBundle::setMainBundle(std::shared_ptr<NSBundle> bundle)
{
    std::lock_guard lock(mainBundleMutex());
    return std::exchange(mainBundleSlot(), std::move(bundle));
}

std::optional<std::string> NSBundle::pathForResourceOfType(std::string_view name, std::string_view type) const
{
    if (!isPlainFileName(name) || !isPlainFileName(type)) {
        return std::nullopt;
    }
    auto fileName = std::string(name);
    if (!type.empty()) {
        fileName += '.';
        fileName += type;
    }
    const auto path = bundlePath_ / fileName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return path.string();
}
