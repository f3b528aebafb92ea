#include "support/ServicesTestEnvironment.h"

#include "platform/foundation/NSRunLoop.h"
#include "platform/services/AppServices.h"
#include "platform/services/Authentication.h"
#include "platform/services/InstanceIdentity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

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

    const auto first = signIn();
    ASSERT_NE(first.user, nullptr);
    EXPECT_EQ(first.error, nullptr);
    EXPECT_TRUE(first.user->isAnonymous());
    EXPECT_GE(first.user->uid().size(), 22u);
    EXPECT_NE(first.user->uid(), InstanceIdentity::instanceID().token());
    struct stat status {};
    ASSERT_EQ(::stat((environment.dataFolder() / "anonymous-user").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    AppServices::resetForTesting();
    AppServices::configure();
    const auto again = signIn();
    ASSERT_NE(again.user, nullptr);
    EXPECT_EQ(again.user->uid(), first.user->uid());
}

TEST_F(AuthenticationTest, UserThatCannotBeKeptIsAnError)
{
    AppServices::configure();
    std::filesystem::remove_all(environment.dataFolder().parent_path());
    std::ofstream(environment.dataFolder().parent_path()) << "in the way";

    const auto outcome = signIn();
    EXPECT_EQ(outcome.user, nullptr);
    ASSERT_NE(outcome.error, nullptr);
    EXPECT_EQ(outcome.error->domain(), authenticationErrorDomain);
    EXPECT_EQ(outcome.error->code(), AuthenticationErrorUserNotStored);
}
}
