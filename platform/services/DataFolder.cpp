#include "platform/services/DataFolder.h"

#include "platform/services/SmallFile.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::string_view base64UrlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::size_t tokenBytes = 32;
// 128 bits in base64url; shorter tokens on disk are not ours.
constexpr std::size_t shortestToken = 22;
constexpr std::size_t longestToken = 256;
// Every file of the folder is small; anything larger is damaged.
constexpr std::size_t largestKeptFile = 4096;

std::system_error systemError(const std::string& what)
{
    return std::system_error(errno, std::generic_category(), what);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor)
        : descriptor_(descriptor)
    {
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }

    int get() const { return descriptor_; }

    // Closes now, reporting what close() reports (a late write error shows up here).
    void close(const std::string& what)
    {
        if (::close(std::exchange(descriptor_, -1)) != 0) {
            throw systemError(what);
        }
    }

private:
    int descriptor_;
};

std::optional<std::filesystem::path> absoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0' || std::filesystem::path(value).is_relative()) {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

void createPrivateFolder(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder.parent_path());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw systemError("cannot create " + folder.string());
    }
}

void writeAll(const FileDescriptor& file, std::string_view contents, const std::string& path)
{
    while (!contents.empty()) {
        const auto written = ::write(file.get(), contents.data(), contents.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            throw systemError("cannot write " + path);
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
}

void syncFolder(const std::filesystem::path& folder)
{
    FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.get() >= 0) {
        ::fsync(descriptor.get());
    }
}

struct KeptToken {
    std::optional<std::string> token;
    // Why the file that is there cannot serve.
    std::optional<std::string> damage;
};

KeptToken readKeptToken(const std::filesystem::path& path)
{
    std::optional<std::string> text;
    try {
        text = readSmallRegularFile(path, largestKeptFile);
    } catch (const SmallFileError& error) {
        return {std::nullopt, error.what()};
    }
    if (!text) {
        return {};
    }
    if (!text->empty() && text->back() == '\n') {
        text->pop_back();
    }
    if (!DataFolder::isValidToken(*text)) {
        return {std::nullopt, path.string() + " does not hold a valid token"};
    }
    return {std::move(text), std::nullopt};
}

// Also true when the place cannot even be examined: that file is unusable too.
bool somethingIsAt(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}
}

std::filesystem::path DataFolder::location()
{
    if (auto dataHome = absoluteFromEnvironment("XDG_DATA_HOME")) {
        return *dataHome / "astro-vane";
    }
    if (auto home = absoluteFromEnvironment("HOME")) {
        return *home / ".local" / "share" / "astro-vane";
    }
    throw std::runtime_error("neither XDG_DATA_HOME nor HOME names a data folder");
}

std::string DataFolder::makeRandomToken()
{
    std::random_device device;
    std::uniform_int_distribution<unsigned> byteDistribution(0, 255);
    std::array<unsigned, tokenBytes> bytes {};
    for (auto& byte : bytes) {
        byte = byteDistribution(device);
    }
    std::string token;
    unsigned bits = 0;
    int bitCount = 0;
    for (const auto byte : bytes) {
        bits = (bits << 8) | byte;
        bitCount += 8;
        for (; bitCount >= 6; bitCount -= 6) {
            token += base64UrlAlphabet[(bits >> (bitCount - 6)) & 0x3F];
        }
    }
    if (bitCount > 0) {
        token += base64UrlAlphabet[(bits << (6 - bitCount)) & 0x3F];
    }
    return token;
}

bool DataFolder::isValidToken(std::string_view text)
{
    return text.size() >= shortestToken && text.size() <= longestToken
        && text.find_first_not_of(base64UrlAlphabet) == std::string_view::npos;
}

void DataFolder::writeFileAtomically(const std::filesystem::path& path, std::string_view contents)
{
    const auto folder = path.parent_path();
    createPrivateFolder(folder);
    auto temporaryName = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    // mkstemp creates the file 0600 and opens it exclusively.
    FileDescriptor file(::mkostemp(temporaryName.data(), O_CLOEXEC));
    if (file.get() < 0) {
        throw systemError("cannot create a temporary file in " + folder.string());
    }
    try {
        writeAll(file, contents, temporaryName);
        if (::fsync(file.get()) != 0) {
            throw systemError("cannot sync " + temporaryName);
        }
        file.close("cannot close " + temporaryName);
        if (::rename(temporaryName.c_str(), path.c_str()) != 0) {
            throw systemError("cannot rename " + temporaryName + " to " + path.string());
        }
    } catch (...) {
        ::unlink(temporaryName.c_str());
        throw;
    }
    syncFolder(folder);
}

DataFolder::StoredToken DataFolder::loadOrCreateToken(std::string_view fileName)
{
    std::filesystem::path path;
    KeptToken kept;
    try {
        path = location() / fileName;
        kept = readKeptToken(path);
        if (kept.token) {
            return {std::move(*kept.token), std::nullopt, std::nullopt};
        }
    } catch (const std::exception& error) {
        return {makeRandomToken(), error.what(), std::nullopt};
    }
    if (!kept.damage && somethingIsAt(path)) {
        kept.damage = path.string() + " cannot be read as a token";
    }
    StoredToken stored {makeRandomToken(), std::nullopt, std::move(kept.damage)};
    try {
        writeFileAtomically(path, stored.token);
    } catch (const std::exception& error) {
        stored.storageError = error.what();
    }
    return stored;
}
