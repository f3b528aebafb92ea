/*
 * Tests anonymous sign-in. Configure creates the client, and the first sign-in makes a user whose
 * id is stored in an owner-only file. A later configure reads that same user back. Damaged user
 * files are replaced with a one-line warning, and the instance token file is left as it was. A
 * data folder that cannot be created turns sign-in into an error. Every completion is expected
 * later on the main run loop, never inside the call.
 */
#include "support/ServicesTestEnvironment.h"

#include "platform/foundation/NSRunLoop.h"
#include "platform/services/AppServices.h"
#include "platform/services/Authentication.h"
#include "platform/services/InstanceIdentity.h"
#include "support/FileText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>

#include <sys/stat.h>

namespace {
using namespace std::chrono_literals;

struct SignInOutcome {
    bool completed = false;
    std::shared_ptr<AuthUser> user;
    std::shared_ptr<NSError> error;
};

class AuthenticationTest : public testing::Test {
protected:
    void SetUp() override { NSRunLoop::mainRunLoop().runPending(); }

    // Drives the main run loop for up to two seconds. If the completion never arrives, completed
    // stays false and user and error stay null.
    static SignInOutcome signIn()
    {
        SignInOutcome outcome;
        Authentication::defaultClient()->signInAnonymouslyWithCompletion([&](auto user, auto error) {
            outcome = {true, std::move(user), std::move(error)};
        });
        EXPECT_FALSE(outcome.completed) << "completed inside the call, not on the main run loop";
        EXPECT_TRUE(NSRunLoop::mainRunLoop().runUntil([&] { return outcome.completed; }, 2s));
        return outcome;
    }

    ServicesTestEnvironment environment {ServicesTestEnvironment::configurationFor("127.0.0.1", 1883)};
};

TEST_F(AuthenticationTest, AnonymousUserIsMadeOnceAndKept)
{
    EXPECT_EQ(Authentication::defaultClient(), nullptr);
    AppServices::configure();
    ASSERT_NE(Authentication::defaultClient(), nullptr);

    testing::internal::CaptureStderr();
    const auto first = signIn();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(first.user, nullptr);
    EXPECT_EQ(first.error, nullptr);
    EXPECT_TRUE(first.user->isAnonymous());
    // The id must be at least 22 characters and differ from the instance token, so it is not the
    // token reused.
    EXPECT_GE(first.user->uid().size(), 22u);
    EXPECT_NE(first.user->uid(), InstanceIdentity::instanceID().token());
    struct stat status {};
    ASSERT_EQ(::stat((environment.dataFolder() / "anonymous-user").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    // After a reset, the second sign-in can find the first user only through what was saved.
    AppServices::resetForTesting();
    AppServices::configure();
    const auto again = signIn();
    ASSERT_NE(again.user, nullptr);
    EXPECT_EQ(again.user->uid(), first.user->uid());
}

TEST_F(AuthenticationTest, DamagedUserFileIsReplacedAndSaidSoLeavingTheInstanceTokenAlone)
{
    AppServices::configure();
    const auto userFile = environment.dataFolder() / "anonymous-user";
    const auto tokenFile = environment.dataFolder() / "instance-token";
    const auto token = fileText(tokenFile);
    // Each damage leaves a file that cannot be the saved user: three kinds of wrong content and a
    // dangling symlink.
    const std::function<void()> damages[] = {
        [&] { std::ofstream(userFile, std::ios::trunc); },
        [&] { std::ofstream(userFile, std::ios::trunc) << "not a user we made"; },
        [&] { std::ofstream(userFile, std::ios::trunc) << std::string(300, 'A'); },
        [&] { std::filesystem::create_symlink(environment.dataFolder() / "nowhere", userFile); },
    };
    for (std::size_t index = 0; index < std::size(damages); ++index) {
        SCOPED_TRACE(index);
        std::filesystem::remove(userFile);
        damages[index]();

        testing::internal::CaptureStderr();
        const auto outcome = signIn();
        const auto errors = testing::internal::GetCapturedStderr();

        ASSERT_NE(outcome.user, nullptr);
        EXPECT_EQ(outcome.error, nullptr);
        // symlink_status inspects the link itself, so this proves the symlink was replaced by a
        // regular file rather than followed.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(userFile)));
        EXPECT_EQ(fileText(userFile), outcome.user->uid());
        EXPECT_THAT(errors, testing::HasSubstr("anonymous user was damaged"));
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_EQ(fileText(tokenFile), token);
    }
}

TEST_F(AuthenticationTest, UserThatCannotBeKeptIsAnError)
{
    AppServices::configure();
    // Putting a plain file where the XDG data home was means the data folder below it can no
    // longer be created.
    std::filesystem::remove_all(environment.dataFolder().parent_path());
    std::ofstream(environment.dataFolder().parent_path()) << "in the way";

    testing::internal::CaptureStderr();
    const auto outcome = signIn();
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("anonymous user cannot be kept"));
    EXPECT_EQ(outcome.user, nullptr);
    ASSERT_NE(outcome.error, nullptr);
    EXPECT_EQ(outcome.error->domain(), authenticationErrorDomain);
    EXPECT_EQ(outcome.error->code(), AuthenticationErrorUserNotStored);
}
}
