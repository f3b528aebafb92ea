#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The services' private data folder ($XDG_DATA_HOME/astro-vane, else ~/.local/share/astro-vane)
// and the random tokens kept in it (instance token, anonymous user id).
namespace DataFolder {

// The files kept in the folder.
inline constexpr std::string_view instanceTokenFile = "instance-token";
inline constexpr std::string_view anonymousUserFile = "anonymous-user";

// Throws std::runtime_error when neither XDG_DATA_HOME nor HOME gives an absolute path.
std::filesystem::path location();

// A fresh token: 256 bits from std::random_device, base64url without padding.
std::string makeRandomToken();
bool isValidToken(std::string_view text);

// Replaces the file in one step (temporary file, fsync, rename), so a crash never leaves
// half a file. The folder (and any missing parent) is created 0700 and the file 0600; a
// symbolic link in the file's place is replaced, never written through. Throws std::system_error.
void writeFileAtomically(const std::filesystem::path& path, std::string_view contents);

struct StoredToken {
    std::string token;
    // Set when the token could not be kept on disk; the token still serves this run.
    std::optional<std::string> storageError;
    // Set when the file held no usable token (a symbolic link, not a regular file, too large, not a token)
    // and a new token replaces it: why.
    std::optional<std::string> replacedDamaged;
};

// The valid token in <data folder>/<fileName>; otherwise a new one, stored there. The file is
// read without blocking (a FIFO or device in its place is damage, not a wait), without following
// a symbolic link, and bounded in size.
StoredToken loadOrCreateToken(std::string_view fileName);

enum class Lock {
    held,
    heldByAnotherInstance,
    // No lock can be had; nothing stops a second instance. Said on stderr, unless the folder
    // itself cannot be made: then nothing can be kept in it, and the kept files say so.
    unavailable,
};

// One running instance per data folder: an exclusive lock on a file in the folder, held until
// the process ends (the kernel drops it however the process ends). The call that takes it also
// makes an existing folder private (0700) and removes the temporaries that a write cut short
// by a crash left behind; no other instance can be writing them then. Later calls answer from
// the first one that took the lock or found none to take.
Lock lockForThisProcess();
// Drops the lock, so that the next call takes it again (perhaps in another folder).
void unlockForTesting();

// The stderr line of a launch that finds the lock held by another instance.
std::string alreadyRunningMessage();

}
