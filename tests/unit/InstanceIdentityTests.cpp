#include "support/ServicesTestEnvironment.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/services/AppServices.h"
#include "platform/services/InstanceIdentity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace {
using testing::HasSubstr;
namespace fs = std::filesystem;

std::string fileText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

unsigned permissionBits(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

MATCHER(IsUrlSafeTokenOf128BitsOrMore, "")
{
    return arg.size() >= 22 && arg.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") == std::string::npos;
}

class InstanceIdentityTest : public testing::Test {
protected:
    void SetUp() override { NSRunLoop::mainRunLoop().runPending(); }

    fs::path tokenFile() const { return environment.dataFolder() / "instance-token"; }

    ServicesTestEnvironment environment {ServicesTestEnvironment::configurationFor("127.0.0.1", 1883)};
};

TEST_F(InstanceIdentityTest, TokenIsMadeOnceAndKeptPrivatelyOnDisk)
{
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

TEST_F(InstanceIdentityTest, FileWithoutAValidTokenIsReplaced)
{
    const std::string notTokens[] = {"", "too-short", "a token with spaces and more than enough characters", std::string(40, '\xff')};
    for (const auto& stored : notTokens) {
        SCOPED_TRACE(stored);
        AppServices::resetForTesting();
        fs::create_directories(environment.dataFolder());
        std::ofstream(tokenFile(), std::ios::binary) << stored;

        AppServices::configure();
        const auto token = InstanceIdentity::instanceID().token();
        ASSERT_TRUE(token.has_value());
        EXPECT_THAT(*token, IsUrlSafeTokenOf128BitsOrMore());
        EXPECT_EQ(fileText(tokenFile()), *token);
    }
}

TEST_F(InstanceIdentityTest, TokenRefreshIsPostedOnTheMainRunLoopOnce)
{
    std::vector<std::optional<std::string>> tokensSeen;
    const auto observation = NSNotificationCenter::defaultCenter().addObserverForNameObjectUsingBlock(
        std::string(InstanceIdentity::tokenRefreshNotification), nullptr,
        [&](const auto&) { tokensSeen.push_back(InstanceIdentity::instanceID().token()); });

    AppServices::configure();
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

    testing::internal::CaptureStderr();
    AppServices::configure();
    const auto errors = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(InstanceIdentity::instanceID().token().has_value());
    EXPECT_THAT(errors, HasSubstr("not kept"));
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
}
}
