/*
 * Drives UIApplication through launch, background, foreground and termination with a delegate that
 * records each callback by name. The test checks the call order and that a repeated transition to
 * the same state is delivered once. It also posts a payload through the default notification
 * center and checks that only the current shared application's delegate receives it.
 */
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/RemoteNotifications.h"
#include "platform/uikit/UIApplication.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;

class RecordingDelegate : public UIApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(const std::shared_ptr<UIApplication>&, const std::optional<NSDictionary>&) override
    {
        calls.push_back("launch");
        return true;
    }
    void applicationDidReceiveRemoteNotification(const std::shared_ptr<UIApplication>&, const NSDictionary& userInfo) override
    {
        // Recording the payload's dump lets tests compare the exact keys and values received.
        calls.push_back("remote " + userInfo.dump());
    }
    void applicationWillResignActive(const std::shared_ptr<UIApplication>&) override { calls.push_back("resign"); }
    void applicationDidEnterBackground(const std::shared_ptr<UIApplication>&) override { calls.push_back("background"); }
    void applicationWillEnterForeground(const std::shared_ptr<UIApplication>&) override { calls.push_back("foreground"); }
    void applicationDidBecomeActive(const std::shared_ptr<UIApplication>&) override { calls.push_back("active"); }
    void applicationWillTerminate(const std::shared_ptr<UIApplication>&) override { calls.push_back("terminate"); }

    std::vector<std::string> calls;
};

class ApplicationLifecycle : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test installs its own application as the shared one and clears it in TearDown.
        UIApplication::setSharedApplication(application);
        application->setDelegate(delegate);
    }
    void TearDown() override { UIApplication::setSharedApplication(nullptr); }

    std::shared_ptr<UIApplication> application = std::make_shared<UIApplication>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ApplicationLifecycle, StateChangesReachTheDelegateInTheirOrderOnce)
{
    application->launchWithOptions(std::nullopt);
    application->enterBackground();
    application->enterBackground();
    application->enterForeground();
    application->enterForeground();
    application->terminate();

    // Launch also makes the app active. Backgrounding passes through resign, and foregrounding
    // ends in active. Each second call is ignored, which leaves nine entries.
    EXPECT_THAT(delegate->calls,
        ElementsAre("launch", "active", "resign", "background", "foreground", "active", "resign", "background", "terminate"));
    EXPECT_EQ(application->applicationState(), UIApplicationState::Background);
}

TEST_F(ApplicationLifecycle, PushedPayloadsReachTheDelegateOfTheSharedApplicationOnly)
{
    const auto replaced = std::make_shared<RecordingDelegate>();
    const auto previous = std::make_shared<UIApplication>();
    previous->setDelegate(replaced);
    // The replaced application's delegate must drop out of notification delivery.
    UIApplication::setSharedApplication(previous);
    UIApplication::setSharedApplication(application);

    NSNotificationCenter::defaultCenter().postNotificationNameObject(
        std::string(remoteNotificationReceivedNotification), nullptr, NSDictionary {{"gcm.message_id", "0:1"}});

    EXPECT_THAT(delegate->calls, ElementsAre(R"(remote {"gcm.message_id":"0:1"})"));
    EXPECT_TRUE(replaced->calls.empty());
}

}
