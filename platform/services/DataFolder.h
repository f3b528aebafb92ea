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
    // Something was at the file's place but gave no valid token (empty, foreign, unreadable).
    bool replacedUnusableFile = false;
};

// The valid token in <data folder>/<fileName>; otherwise a new one, stored there.
StoredToken loadOrCreateToken(std::string_view fileName);

}
