/*
 * Tests how AppServices::configure prepares its data folder on disk and how it treats files
 * already there. Each test first plants directories, files or symbolic links in the folder that
 * ServicesTestEnvironment provides, then starts the services, directly or through instanceToken or
 * anonymousUserId. It then inspects the disk with stat, fileText and flock. The fixture drains the
 * main run loop before and after each test, so work queued by one test does not run inside
 * another.
 */
#include "support/FileText.h"
#include "support/ServicesTestEnvironment.h"

#include "platform/foundation/NSRunLoop.h"
#include "platform/services/AppServices.h"
#include "platform/services/Authentication.h"
#include "platform/services/InstanceIdentity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The data folder as the services keep it: private, one instance at a time, nothing followed
// through a link, nothing left behind by a crashed write.
namespace {
using namespace std::chrono_literals;
using testing::HasSubstr;
namespace fs = std::filesystem;

// 43 characters that pass for a token.
const std::string tokenLikeText = "Planted0Planted1Planted2Planted3Planted4Pla";

// Masks st_mode with 07777 to keep the permission, setuid, setgid and sticky bits without the file
// type. stat follows links. If stat fails, the EXPECT records a failure and the zeroed struct
// makes the result 0.
unsigned permissionBits(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Counts newline characters, so one complete line of stderr gives 1 and a line without a final
// newline gives 0.
std::size_t lineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::ranges::count(text, '\n'));
}

std::optional<std::string> instanceToken()
{
    AppServices::configure();
    return InstanceIdentity::instanceID().token();
}

// Runs the main run loop for up to 2 s until the completion has run. If there is no user, or the
// wait times out, the result stays std::nullopt.
std::optional<std::string> anonymousUserId()
{
    AppServices::configure();
    std::optional<std::string> uid;
    bool completed = false;
    Authentication::defaultClient()->signInAnonymouslyWithCompletion([&](auto user, auto) {
        completed = true;
        if (user) {
            uid = user->uid();
        }
    });
    EXPECT_TRUE(NSRunLoop::mainRunLoop().runUntil([&] { return completed; }, 2s));
    return uid;
}

// Draining pending run-loop work in SetUp and TearDown keeps callbacks from an earlier test out of
// this test's checks.
class DataFolderTest : public testing::Test {
protected:
    void SetUp() override { NSRunLoop::mainRunLoop().runPending(); }
    void TearDown() override { NSRunLoop::mainRunLoop().runPending(); }

    fs::path folder() const { return environment.dataFolder(); }

    ServicesTestEnvironment environment {ServicesTestEnvironment::configurationFor("127.0.0.1", 1883)};
};

// One way a kept file is replaced by a link. The name becomes the suffix of the test name;
// keptValue starts the services and returns the value they keep in fileName.
struct LinkedFileCase {
    const char* name;
    const char* fileName;
    std::function<std::optional<std::string>()> keptValue;
    // A link to nothing at all is as unusable as one to a planted file.
    bool targetExists = true;
};

const LinkedFileCase linkedFileCases[] = {
    {"TokenToTokenLikeFile", "instance-token", instanceToken},
    {"TokenToNothing", "instance-token", instanceToken, false},
    {"UserToTokenLikeFile", "anonymous-user", anonymousUserId},
};

class LinkedFile : public DataFolderTest, public testing::WithParamInterface<LinkedFileCase> {};

// The planted target sits beside the data folder. The services must produce a fresh value other
// than the planted text and write it to a regular file in place of the link. The target must stay
// as it was, or stay missing, and the services must report one stderr line containing "damaged".
TEST_P(LinkedFile, IsReplacedAsDamagedAndItsTargetIsNeitherReadNorWritten)
{
    fs::create_directories(folder());
    const auto target = folder().parent_path() / "elsewhere";
    if (GetParam().targetExists) {
        std::ofstream(target) << tokenLikeText;
    }
    fs::create_symlink(target, folder() / GetParam().fileName);

    testing::internal::CaptureStderr();
    const auto value = GetParam().keptValue();
    const auto errors = testing::internal::GetCapturedStderr();

    ASSERT_TRUE(value.has_value());
    EXPECT_NE(*value, tokenLikeText);
    EXPECT_EQ(fs::symlink_status(folder() / GetParam().fileName).type(), fs::file_type::regular);
    EXPECT_EQ(fileText(folder() / GetParam().fileName), *value);
    EXPECT_EQ(fs::exists(target), GetParam().targetExists);
    if (GetParam().targetExists) {
        EXPECT_EQ(fileText(target), tokenLikeText);
    }
    EXPECT_THAT(errors, HasSubstr("damaged"));
    EXPECT_EQ(lineCount(errors), 1u) << errors;
}

// Names each instance after its case, so reports read Cases/LinkedFile.<test>/TokenToNothing
// instead of a numeric index.
INSTANTIATE_TEST_SUITE_P(Cases, LinkedFile, testing::ValuesIn(linkedFileCases),
    [](const testing::TestParamInfo<LinkedFileCase>& info) { return std::string(info.param.name); });

// Stale names are a dot, a kept file's name, a dot and six letters or digits. Each kept name
// breaks that shape once: 5 or 7 characters, a hyphen, no leading dot, an unknown base name, or an
// unrelated file. configure must remove only the stale names and print nothing.
TEST_F(DataFolderTest, TemporariesOfACrashedWriteAreRemovedAndNothingElse)
{
    fs::create_directories(folder());
    const std::vector<std::string> stale {".instance-token.Ab12Cd", ".anonymous-user.zZ09yY"};
    const std::vector<std::string> kept {".instance-token.Ab12C", ".instance-token.Ab12Cd7", ".instance-token.Ab-2Cd", "instance-token.Ab12Cd",
        ".services.Ab12Cd", "notes.txt"};
    for (const auto& name : stale) {
        std::ofstream(folder() / name) << tokenLikeText;
    }
    for (const auto& name : kept) {
        std::ofstream(folder() / name) << "not ours";
    }

    testing::internal::CaptureStderr();
    AppServices::configure();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    for (const auto& name : stale) {
        EXPECT_FALSE(fs::exists(folder() / name)) << name;
    }
    for (const auto& name : kept) {
        EXPECT_EQ(fileText(folder() / name), "not ours") << name;
    }
}

// The parent does not exist beforehand, so configure creates two levels, and both must end up with
// mode 0700.
TEST_F(DataFolderTest, MadeFolderAndItsMissingParentArePrivate)
{
    ASSERT_FALSE(fs::exists(folder().parent_path()));
    AppServices::configure();
    EXPECT_EQ(permissionBits(folder()), 0700u);
    EXPECT_EQ(permissionBits(folder().parent_path()), 0700u);
}

// The folder starts group-writable at 0775 and must be narrowed to 0700, while the existing parent
// keeps its 0755.
TEST_F(DataFolderTest, ExistingFolderOpenToOthersIsMadePrivateLeavingItsParentAlone)
{
    fs::create_directories(folder());
    fs::permissions(folder().parent_path(), fs::perms(0755));
    fs::permissions(folder(), fs::perms(0775));

    AppServices::configure();

    EXPECT_EQ(permissionBits(folder()), 0700u);
    EXPECT_EQ(permissionBits(folder().parent_path()), 0755u);
}

// Returns true when the file cannot be opened, so a missing lock file counts as held by no one.
// LOCK_NB keeps the try from blocking, and closing the descriptor releases any lock it took.
bool anotherProcessCouldLock(const fs::path& file)
{
    // A separate open file description conflicts with the services' lock as another process would.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return true;
    }
    const bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    ::close(descriptor);
    return locked;
}

// The lock is held from configure on, and resetForTesting must release it.
TEST_F(DataFolderTest, IsLockedFromConfigureUntilTheServicesGo)
{
    AppServices::configure();
    EXPECT_FALSE(anotherProcessCouldLock(folder() / "instance.lock"));
    AppServices::resetForTesting();
    EXPECT_TRUE(anotherProcessCouldLock(folder() / "instance.lock"));
}

// A link named instance.lock must be replaced by a regular file that the services lock. The file
// the link pointed to must stay unlocked and keep its text.
TEST_F(DataFolderTest, LinkInTheLockFilesPlaceIsReplacedNotFollowed)
{
    fs::create_directories(folder());
    const auto target = folder().parent_path() / "elsewhere";
    std::ofstream(target) << tokenLikeText;
    fs::create_symlink(target, folder() / "instance.lock");

    AppServices::configure();

    EXPECT_EQ(fs::symlink_status(folder() / "instance.lock").type(), fs::file_type::regular);
    EXPECT_FALSE(anotherProcessCouldLock(folder() / "instance.lock"));
    EXPECT_TRUE(anotherProcessCouldLock(target));
    EXPECT_EQ(fileText(target), tokenLikeText);
}
}
