/*
 * Tests that configuring app services makes a per-instance token, stores it in the data folder
 * with owner-only permissions, and reads the same token back after a reset. It also checks that a
 * damaged token file is replaced with one stderr line, that a token refresh notification is posted
 * once through the main run loop, and that a token still serves the run when it cannot be stored.
 * The fixture gives each test a fresh ServicesTestEnvironment, whose data folder holds the token
 * file.
 */
#include "support/FileText.h"
#include "support/ServicesTestEnvironment.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/services/AppServices.h"
#include "platform/services/InstanceIdentity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace {
using testing::HasSubstr;
namespace fs = std::filesystem;

// Masks with 07777 to keep only the permission and special bits and drop the file-type bits, so a
// regular 0600 file gives 0600. A failed stat records a test failure and returns 0 from the zeroed
// struct.
unsigned permissionBits(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Each symbol of this 64-character alphabet carries 6 bits, so 22 symbols give 132 bits, the
// fewest that reach 128 (21 would give only 126). Any character outside the alphabet, such as a
// blank, fails the match.
MATCHER(IsUrlSafeTokenOf128BitsOrMore, "")
{
    return arg.size() >= 22 && arg.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") == std::string::npos;
}

class InstanceIdentityTest : public testing::Test {
protected:
    // Runs whatever is already queued on the main run loop before the test starts, so a test only
    // sees notifications posted during its own steps.
    void SetUp() override { NSRunLoop::mainRunLoop().runPending(); }

    fs::path tokenFile() const { return environment.dataFolder() / "instance-token"; }

    ServicesTestEnvironment environment {ServicesTestEnvironment::configurationFor("127.0.0.1", 1883)};
};

TEST_F(InstanceIdentityTest, TokenIsMadeOnceAndKeptPrivatelyOnDisk)
{
    // No token exists before configure. After resetForTesting none exists either, so the second
    // configure must read the stored file rather than keep an in-memory value.
    EXPECT_FALSE(InstanceIdentity::instanceID().token().has_value());
    AppServices::configure();
    const auto token = InstanceIdentity::instanceID().token();
    ASSERT_TRUE(token.has_value());
    EXPECT_THAT(*token, IsUrlSafeTokenOf128BitsOrMore());
    EXPECT_EQ(fileText(tokenFile()), *token);
    EXPECT_EQ(permissionBits(tokenFile()), 0600u);
    EXPECT_EQ(permissionBits(environment.dataFolder()), 0700u);

    AppServices::resetForTesting();
    EXPECT_FALSE(InstanceIdentity::instanceID().token().has_value());
    AppServices::configure();
    EXPECT_EQ(InstanceIdentity::instanceID().token(), token);
}

struct DamagedTokenCase {
    const char* name;
    std::function<void(const fs::path& tokenFile)> damage;
    // A folder in the file's place cannot be replaced: the new token serves this run only.
    bool replacementKept = true;
};

void writeBytes(const fs::path& path, const std::string& bytes)
{
    // Binary mode writes NUL and high bytes exactly as given. The temporary stream is flushed and
    // closed at the end of the statement, before configure runs.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Empty, too short for 22 symbols, symbols outside the alphabet, an oversized file, a FIFO and a
// folder. Opening a FIFO for reading blocks until a writer appears, so that case hangs if the
// token is read with a plain open.
const DamagedTokenCase damagedTokenCases[] = {
    {"Empty", [](const fs::path& file) { writeBytes(file, ""); }},
    {"TooShort", [](const fs::path& file) { writeBytes(file, "too-short"); }},
    {"Blanks", [](const fs::path& file) { writeBytes(file, "a token with spaces and more than enough characters"); }},
    {"RandomBytes", [](const fs::path& file) { writeBytes(file, std::string(40, '\xff') + std::string("\x1b[2J\0", 5)); }},
    {"TenMegabytes", [](const fs::path& file) { writeBytes(file, std::string(10 * 1024 * 1024, 'A')); }},
    {"Fifo", [](const fs::path& file) { ::mkfifo(file.c_str(), 0600); }},
    {"Folder", [](const fs::path& file) { fs::create_directories(file / "inside"); }, false},
};

class DamagedToken : public InstanceIdentityTest, public testing::WithParamInterface<DamagedTokenCase> {};

TEST_P(DamagedToken, IsReplacedWithOneLineOnStderrWithoutBlocking)
{
    // The data folder must exist before a case can write or create anything in the token file's
    // place.
    fs::create_directories(environment.dataFolder());
    GetParam().damage(tokenFile());

    testing::internal::CaptureStderr();
    AppServices::configure();
    const auto errors = testing::internal::GetCapturedStderr();

    const auto token = InstanceIdentity::instanceID().token();
    ASSERT_TRUE(token.has_value());
    EXPECT_THAT(*token, IsUrlSafeTokenOf128BitsOrMore());
    EXPECT_THAT(errors, testing::StartsWith("astro-vane: Astro Vane services: the instance token was damaged and is replaced"));
    EXPECT_THAT(errors, HasSubstr(tokenFile().string()));
    // A kept replacement prints exactly one line. The folder case prints a second line saying the
    // new token is not kept.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), GetParam().replacementKept ? 1 : 2) << errors;
    if (GetParam().replacementKept) {
        EXPECT_EQ(fileText(tokenFile()), *token);
    } else {
        EXPECT_THAT(errors, HasSubstr("not kept for the next run"));
    }
}

// Uses each case's name as the test-name suffix, so a failure names the damage that caused it.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedToken, testing::ValuesIn(damagedTokenCases),
    [](const testing::TestParamInfo<DamagedTokenCase>& info) { return std::string(info.param.name); });

TEST_F(InstanceIdentityTest, TokenRefreshIsPostedOnTheMainRunLoopOnce)
{
    // Records the token as it is at delivery time, which proves the token is already set when
    // observers run.
    std::vector<std::optional<std::string>> tokensSeen;
    const auto observation = NSNotificationCenter::defaultCenter().addObserverForNameObjectUsingBlock(
        std::string(InstanceIdentity::tokenRefreshNotification), nullptr,
        [&](const auto&) { tokensSeen.push_back(InstanceIdentity::instanceID().token()); });

    AppServices::configure();
    // Configuring twice must still lead to a single notification.
    AppServices::configure();
    EXPECT_TRUE(tokensSeen.empty()) << "posted inside configure, before the app could observe it";

    NSRunLoop::mainRunLoop().runPending();
    ASSERT_EQ(tokensSeen.size(), 1u);
    EXPECT_TRUE(tokensSeen.front().has_value());
    NSNotificationCenter::defaultCenter().removeObserver(observation);
}

TEST_F(InstanceIdentityTest, TokenServesTheRunWhenItCannotBeStored)
{
    // A file where the data folder's parent should be: the folder cannot be made.
    std::ofstream(environment.dataFolder().parent_path()) << "in the way";

    // Captures stderr around configure only, so the line count below covers just what configure
    // printed.
    testing::internal::CaptureStderr();
    AppServices::configure();
    const auto errors = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(InstanceIdentity::instanceID().token().has_value());
    EXPECT_THAT(errors, HasSubstr("not kept"));
    // Exactly one line is printed: that the token is not kept. No damaged-token line appears,
    // because no file was read.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
}
}
