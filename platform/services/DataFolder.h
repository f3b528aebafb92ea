#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The services' private data folder ($XDG_DATA_HOME/astro-vane, else ~/.local/share/astro-vane)
// and the random tokens kept in it (instance token, anonymous user id).
namespace DataFolder {

// Throws std::runtime_error when neither XDG_DATA_HOME nor HOME gives an absolute path.
std::filesystem::path location();

// A fresh token: 256 bits from std::random_device, base64url without padding.
std::string makeRandomToken();
bool isValidToken(std::string_view text);

// Replaces the file in one step (temporary file, fsync, rename), so a crash never leaves
// half a file. The folder is created 0700 and the file 0600. Throws std::system_error.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents);

struct StoredToken {
    std::string token;
    // Set when the token could not be kept on disk; the token still serves this run.
    std::optional<std::string> storageError;
    // Set when the file held no usable token (not a regular file, too large, not a token)
    // and a new token replaces it: why.
    std::optional<std::string> replacedDamaged;
};

// The valid token in <data folder>/<fileName>; otherwise a new one, stored there. The file is
// read without blocking (a FIFO or device in its place is damage, not a wait) and bounded in size.
StoredToken loadOrCreateToken(std::string_view fileName);

}
