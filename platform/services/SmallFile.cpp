/*
 * Reads or checks small regular files through one open descriptor: ReadOnlyFile opens the path
 * read-only and non-blocking, requireRegularFileWithin checks type and size on that descriptor
 * with fstat, and readSmallRegularFile reads from the same descriptor, so the file checked is the
 * file read even if the path changes meanwhile.
 */
#include "platform/services/SmallFile.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class ReadOnlyFile {
public:
    // A failed open leaves descriptor_ negative and errno as open set it, so callers test get()
    // and read errno right after construction. With refuse, O_NOFOLLOW makes open fail with ELOOP
    // when the last part of the path is a symbolic link.
    ReadOnlyFile(const std::filesystem::path& path, SymbolicLinks links)
        : descriptor_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == SymbolicLinks::refuse ? O_NOFOLLOW : 0)))
    {
    }
    ~ReadOnlyFile()
    {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    int get() const { return descriptor_; }

private:
    int descriptor_;
};

std::string reason(int error)
{
    return std::generic_category().message(error);
}

SmallFileError tooLargeError(const std::filesystem::path& path, std::size_t maximumBytes)
{
    return SmallFileError(path.string() + " is larger than " + std::to_string(maximumBytes) + " bytes");
}

void requireRegularFileWithin(const ReadOnlyFile& file, const std::filesystem::path& path, std::size_t maximumBytes)
{
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        throw SmallFileError("cannot read " + path.string() + ": " + reason(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw SmallFileError(path.string() + " is not a regular file");
    }
    if (static_cast<std::uintmax_t>(status.st_size) > maximumBytes) {
        throw tooLargeError(path, maximumBytes);
    }
}
}

std::optional<std::string> readSmallRegularFile(const std::filesystem::path& path, std::size_t maximumBytes, SymbolicLinks links)
{
    const ReadOnlyFile file(path, links);
    if (file.get() < 0) {
        // ENOTDIR covers a part of the path that is a file where a folder should be; both mean
        // nothing is there.
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;
        }
        if (errno == ELOOP && links == SymbolicLinks::refuse) {
            throw SmallFileError(path.string() + " is a symbolic link");
        }
        throw SmallFileError("cannot read " + path.string() + ": " + reason(errno));
    }
    requireRegularFileWithin(file, path, maximumBytes);
    // Read one byte past the limit: the file may have grown since fstat.
    std::string contents(maximumBytes + 1, '\0');
    std::size_t length = 0;
    while (length < contents.size()) {
        const auto count = ::read(file.get(), contents.data() + length, contents.size() - length);
        // A read interrupted by a signal is retried; zero means end of file.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            throw SmallFileError("cannot read " + path.string() + ": " + reason(errno));
        }
        if (count == 0) {
            break;
        }
        length += static_cast<std::size_t>(count);
    }
    if (length > maximumBytes) {
        throw tooLargeError(path, maximumBytes);
    }
    // Drops the unused NUL padding of the buffer.
    contents.resize(length);
    return contents;
}

void requireSmallRegularFile(const std::filesystem::path& path, std::size_t maximumBytes)
{
    // Unlike readSmallRegularFile, a missing file throws here, and symbolic links are always
    // followed.
    const ReadOnlyFile file(path, SymbolicLinks::follow);
    if (file.get() < 0) {
        throw SmallFileError("cannot read " + path.string() + ": " + reason(errno));
    }
    requireRegularFileWithin(file, path, maximumBytes);
}
