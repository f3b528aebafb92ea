/*
 * Manages the application's private data folder under XDG_DATA_HOME or HOME. An exclusive flock on
 * instance.lock keeps two instances apart, and token files are read strictly and replaced by
 * writing a temporary, syncing it and renaming it. lockForThisProcess creates and locks the folder
 * once and caches the outcome, then narrows the folder's mode and removes temporaries left by
 * earlier runs. loadOrCreateToken returns a kept token, or makes a random base64url one and writes
 * it atomically. It reports damage and storage failures alongside the token instead of throwing.
 */
#include "platform/services/DataFolder.h"

#include "platform/foundation/Console.h"
#include "platform/foundation/NSDescription.h"
#include "platform/services/SmallFile.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The URL-safe alphabet, indexed by six-bit value; both the encoder and isValidToken use it.
constexpr std::string_view base64UrlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// 32 random bytes encode to 43 characters: 256 bits give 42 full groups of six, and the 4 bits
// left over are padded into one more.
constexpr std::size_t tokenBytes = 32;
// 128 bits in base64url; shorter tokens on disk are not ours.
constexpr std::size_t shortestToken = 22;
// Upper bound for isValidToken; anything longer is rejected as not a token.
constexpr std::size_t longestToken = 256;
// Every file of the folder is small; anything larger is damaged.
constexpr std::size_t largestKeptFile = 4096;
constexpr std::string_view lockFileName = "instance.lock";
// mkstemp's part of a temporary's name: six letters or digits.
constexpr std::string_view temporarySuffixAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t temporarySuffixLength = 6;

// Reads errno when called, so it must come before anything else can change errno.
std::system_error systemError(const std::string& what)
{
    return std::system_error(errno, std::generic_category(), what);
}

// Owns one descriptor and closes it on destruction; a move leaves -1 in the source, so only one
// owner closes it.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor)
        : descriptor_(descriptor)
    {
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1))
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
        // The descriptor is set to -1 before the result of close is checked, so the destructor
        // never closes it a second time, even when this throws.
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
    // Relative or empty values are ignored as if unset, so the folder is never resolved against
    // the working directory.
    if (value == nullptr || *value == '\0' || std::filesystem::path(value).is_relative()) {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

// Missing parents are made 0700 too, as XDG asks of the folders it names; existing ones are
// the user's and stay as they are.
void createPrivateFolder(const std::filesystem::path& folder)
{
    // The folder itself is tried first; only on ENOENT does it recurse to create the parents and
    // then retry.
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
        return;
    }
    // has_relative_path stops the recursion at the root, whose parent_path is itself.
    if (errno == ENOENT && folder.has_relative_path()) {
        createPrivateFolder(folder.parent_path());
        if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
            return;
        }
    }
    throw systemError("cannot create " + folder.string());
}

std::string temporaryPattern(const std::filesystem::path& path)
{
    // A path ending in "token" gives ".token.XXXXXX": a hidden name whose six Xs mkostemp
    // replaces.
    return "." + path.filename().string() + ".XXXXXX";
}

bool isTemporaryOf(std::string_view name, std::string_view keptFile)
{
    // Matches only names writeFileAtomically could have made for keptFile: "." + keptFile + "."
    // followed by exactly six letters or digits.
    const auto prefix = "." + std::string(keptFile) + ".";
    if (!name.starts_with(prefix) || name.size() != prefix.size() + temporarySuffixLength) {
        return false;
    }
    return name.substr(prefix.size()).find_first_not_of(temporarySuffixAlphabet) == std::string_view::npos;
}

void writeAll(const FileDescriptor& file, std::string_view contents, const std::string& path)
{
    while (!contents.empty()) {
        const auto written = ::write(file.get(), contents.data(), contents.size());
        // A write interrupted by a signal is retried; a short write just advances past what was
        // written.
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
    // A folder that cannot be opened, or an fsync failure, is ignored, because the rename has
    // already taken effect.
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
        // Any SmallFileError becomes a reason for damage instead of propagating.
        text = readSmallRegularFile(path, largestKeptFile, SymbolicLinks::refuse);
    } catch (const SmallFileError& error) {
        return {std::nullopt, error.what()};
    }
    // None is treated as an absent file: no token and no damage.
    if (!text) {
        return {};
    }
    // A single trailing newline is allowed, so "token\n" written by hand still validates.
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
    // symlink_status does not follow a link, so a dangling link counts as something; any other
    // failure yields file_type::none, which also counts.
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

std::string octal(unsigned mode)
{
    std::ostringstream text;
    text << std::oct << mode;
    return text.str();
}

// An existing folder that other users may enter is narrowed to its owner: the folder is the
// application's own. The folders above it are the user's business.
void makeFolderPrivate(const std::filesystem::path& folder)
{
    FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (descriptor.get() < 0 || ::fstat(descriptor.get(), &status) != 0) {
        return;
    }
    // 07777 keeps the permission bits plus setuid, setgid and sticky; 0755 has group and other
    // bits, so it becomes 0755 & 0700 = 0700.
    const auto mode = status.st_mode & 07777;
    if ((mode & 077) != 0 && ::fchmod(descriptor.get(), mode & 0700) != 0) {
        // Logged, not thrown: the folder can still be used.
        Console::logError(escapedForConsole("Astro Vane services: the data folder is open to other users (mode " + octal(mode)
                                            + ") and cannot be made private: " + systemError(folder.string()).what()));
    }
}

// A link in the lock file's place is not followed; it is replaced. A live instance never
// holds its lock through a link, so removing one cannot take a lock from under it.
FileDescriptor openLockFile(const std::filesystem::path& path)
{
    // With O_NOFOLLOW, open fails with ELOOP on a symbolic link; that case is unlinked and opened
    // once more.
    constexpr int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int descriptor = ::open(path.c_str(), flags, 0600);
    if (descriptor < 0 && errno == ELOOP && ::unlink(path.c_str()) == 0) {
        descriptor = ::open(path.c_str(), flags, 0600);
    }
    if (descriptor < 0) {
        throw systemError("cannot open " + path.string());
    }
    FileDescriptor file(descriptor);
    struct stat status {};
    // Anything but a regular file, such as a directory or a FIFO, is refused before it is locked.
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throw std::runtime_error(path.string() + " is not a regular file");
    }
    return file;
}

// Only while this process holds the lock: no other instance can be writing a temporary then.
void removeStaleTemporaries(const std::filesystem::path& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const auto name = entry.path().filename().string();
        // Only temporaries of the two kept token files are removed; other names in the folder are
        // left alone.
        const bool stale = isTemporaryOf(name, DataFolder::instanceTokenFile) || isTemporaryOf(name, DataFolder::anonymousUserFile);
        if (stale && ::unlink(entry.path().c_str()) != 0) {
            Console::logError(escapedForConsole("Astro Vane services: a temporary file left by an earlier run cannot be removed: "
                                                + std::string(systemError(entry.path().string()).what())));
        }
    }
}

// outcome caches the result for later callers; file keeps the locked descriptor open, since
// closing it would drop the flock.
struct ProcessLock {
    std::mutex mutex;
    std::optional<DataFolder::Lock> outcome;
    std::optional<FileDescriptor> file;
};

ProcessLock& processLock()
{
    static ProcessLock lock;
    return lock;
}

// The locked file, or none when another instance holds it.
std::optional<FileDescriptor> lockFolder(const std::filesystem::path& folder)
{
    auto file = openLockFile(folder / lockFileName);
    // LOCK_NB makes the attempt immediate instead of waiting for another instance to finish.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
        return file;
    }
    // Any other flock failure throws, and firstLock turns it into unavailable with a message.
    if (errno == EWOULDBLOCK) {
        return std::nullopt;
    }
    throw systemError("cannot lock " + (folder / lockFileName).string());
}

DataFolder::Lock firstLock(ProcessLock& lock)
{
    std::filesystem::path folder;
    try {
        // A folder that cannot be named or created yields unavailable without a message, and the
        // caller carries on unlocked.
        folder = DataFolder::location();
        createPrivateFolder(folder);
    } catch (const std::exception&) {
        return DataFolder::Lock::unavailable;
    }
    try {
        auto file = lockFolder(folder);
        if (!file) {
            return DataFolder::Lock::heldByAnotherInstance;
        }
        // Moved into the process-wide state; the emptied local then closes nothing.
        lock.file.emplace(std::move(*file));
    } catch (const std::exception& error) {
        Console::logError(escapedForConsole(
            std::string("Astro Vane services: the data folder cannot be locked, so a second instance could share it: ") + error.what()));
        return DataFolder::Lock::unavailable;
    }
    // Reached only with the lock held: a launch that finds the folder busy or unlockable changes
    // neither its mode nor its files.
    makeFolderPrivate(folder);
    removeStaleTemporaries(folder);
    return DataFolder::Lock::held;
}
}

std::filesystem::path DataFolder::location()
{
    // XDG_DATA_HOME wins over HOME; with HOME=/home/u and no XDG_DATA_HOME the result is
    // /home/u/.local/share/astro-vane.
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
    // random_device yields unsigned values; the distribution narrows each one to a byte.
    std::uniform_int_distribution<unsigned> byteDistribution(0, 255);
    std::array<unsigned, tokenBytes> bytes {};
    for (auto& byte : bytes) {
        byte = byteDistribution(device);
    }
    std::string token;
    unsigned bits = 0;
    int bitCount = 0;
    for (const auto byte : bytes) {
        // Unused bits sit at the bottom of bits; higher bits left over from earlier bytes,
        // including any shifted past the top, are cut off by the 0x3F mask.
        bits = (bits << 8) | byte;
        bitCount += 8;
        // Every three bytes give four characters: bitCount goes 8→2, 10→4, then 12→0.
        for (; bitCount >= 6; bitCount -= 6) {
            token += base64UrlAlphabet[(bits >> (bitCount - 6)) & 0x3F];
        }
    }
    if (bitCount > 0) {
        // The last 4 bits of the 32 bytes are shifted up and zero-filled into a final character;
        // no '=' padding is added.
        token += base64UrlAlphabet[(bits << (6 - bitCount)) & 0x3F];
    }
    return token;
}

bool DataFolder::isValidToken(std::string_view text)
{
    // A token made here, 43 characters long, passes; '=', '+' or '/' from standard base64 does
    // not.
    return text.size() >= shortestToken && text.size() <= longestToken
        && text.find_first_not_of(base64UrlAlphabet) == std::string_view::npos;
}

void DataFolder::writeFileAtomically(const std::filesystem::path& path, std::string_view contents)
{
    const auto folder = path.parent_path();
    // The temporary is in the target's own folder, so rename replaces the file within one file
    // system in a single step.
    createPrivateFolder(folder);
    auto temporaryName = (folder / temporaryPattern(path)).string();
    // mkstemp creates the file 0600 and opens it exclusively.
    FileDescriptor file(::mkostemp(temporaryName.data(), O_CLOEXEC));
    if (file.get() < 0) {
        throw systemError("cannot create a temporary file in " + folder.string());
    }
    // Any failure from here removes the temporary before rethrowing, so no half-written file is
    // left beside the kept one.
    try {
        writeAll(file, contents, temporaryName);
        // Synced before the rename, so a crash cannot leave the final name on an empty or partial
        // file.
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
    // Syncs the folder so that the rename itself survives a crash.
    syncFolder(folder);
}

DataFolder::Lock DataFolder::lockForThisProcess()
{
    auto& lock = processLock();
    // Held across firstLock, so concurrent first callers wait and then see the cached outcome
    // instead of opening the lock file twice.
    std::lock_guard guard(lock.mutex);
    if (lock.outcome) {
        return *lock.outcome;
    }
    const auto outcome = firstLock(lock);
    // heldByAnotherInstance is not cached, so a later call tries the lock again; held and
    // unavailable stay fixed until unlockForTesting.
    if (outcome != Lock::heldByAnotherInstance) {
        lock.outcome = outcome;
    }
    return outcome;
}

void DataFolder::unlockForTesting()
{
    auto& lock = processLock();
    std::lock_guard guard(lock.mutex);
    // Closing the descriptor releases the flock.
    lock.file.reset();
    lock.outcome.reset();
}

std::string DataFolder::alreadyRunningMessage()
{
    std::string folder;
    try {
        folder = location().string();
    } catch (const std::exception& error) {
        // The message still says why the folder is unknown instead of failing itself.
        folder = error.what();
    }
    return escapedForConsole("Astro Vane is already running for this data folder (" + folder + "); this launch ends");
}

// Three outcomes: a kept token; a new token that was kept, with damage set when something unusable
// was replaced; or a new token that could not be kept, with storageError set.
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
        // When the folder cannot be located or the read throws, a fresh token is still returned
        // and nothing is written; storageError says that it was not kept.
        return {makeRandomToken(), error.what(), std::nullopt};
    }
    // Something present that gave neither a token nor a reason is still named as damage, since it
    // is about to be replaced.
    if (!kept.damage && somethingIsAt(path)) {
        kept.damage = path.string() + " cannot be read as a token";
    }
    StoredToken stored {makeRandomToken(), std::nullopt, std::move(kept.damage)};
    try {
        // A write failure keeps the new token in memory but sets storageError, so damage and
        // storageError can both be set.
        writeFileAtomically(path, stored.token);
    } catch (const std::exception& error) {
        stored.storageError = error.what();
    }
    return stored;
}
