#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

// Thrown when a file is there but cannot be used: not a regular file, too large, unreadable.
class SmallFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether a symbolic link in the file's own place is followed or counts as an unusable file.
enum class SymbolicLinks { follow, refuse };

// The whole contents of a regular file of at most maximumBytes; none when nothing is at the
// path (a part of it that should be a folder included). Never blocks on a FIFO or a device: the file is opened non-blocking and its type is
// checked before anything is read.
std::optional<std::string> readSmallRegularFile(const std::filesystem::path& path, std::size_t maximumBytes,
    SymbolicLinks links = SymbolicLinks::follow);

// Throws SmallFileError unless a regular file of at most maximumBytes is at the path (nothing
// there included); opens it the same non-blocking way, for files that another library reads.
void requireSmallRegularFile(const std::filesystem::path& path, std::size_t maximumBytes);
