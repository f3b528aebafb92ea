/*
 * Exercises the application delegate against services pointed at a loopback port with no listener,
 * so every connection attempt prints a refused line. Console output is captured and checked line
 * by line. Launch registers and configures without printing. A token refresh prints the token and
 * a refusal, and backgrounding prints two lines. Both remote-notification handlers print the
 * message ID and the formatted payload. The delegate class's name and window property are checked
 * last.
 */
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/Runtime.h"
#include "platform/services/AppServices.h"
#include "platform/services/InstanceIdentity.h"
#include "platform/services/PushMessaging.h"
#include "support/ApplicationUnderTest.h"
#include "support/ConsoleCapture.h"
#include "support/MosquittoBroker.h"
#include "support/ServicesTestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::StartsWith;

// Tests match refused lines by this prefix only and leave the rest of the line unchecked.
const std::string refusedPrefix = "SORRY! You are unable to connect with FCM. Error Domain=AstroVanePushMessagingErrorDomain";

// Services pointed at a loopback port where nothing listens, so every connection is refused.
class AppDelegateTest : public testing::Test {
protected:
    ServicesTestEnvironment services {ServicesTestEnvironment::configurationFor("127.0.0.1", MosquittoBroker::unusedLoopbackPort())};
    ApplicationUnderTest app;
    ConsoleCapture console;

    void postTokenRefresh()
    {
        NSNotificationCenter::defaultCenter().postNotificationNameObject(std::string(InstanceIdentity::tokenRefreshNotification), nullptr);
    }
};

TEST_F(AppDelegateTest, LaunchRegistersConfiguresAndObservesInOrderAndPrintsNothing)
{
    // Launch runs twice, once without options and once with a payload, and each run resets the
    // services first. The recorded steps show registration happening while the services are still
    // unconfigured.
    for (const auto& options : {std::optional<NSDictionary>(), std::optional<NSDictionary>(NSDictionary {{"remote", true}})}) {
        AppServices::resetForTesting();
        app.application->steps.clear();
        const auto printedBefore = console.lines().size();

        EXPECT_TRUE(app.delegate->applicationDidFinishLaunchingWithOptions(app.application, options));

        EXPECT_THAT(app.application->steps,
            ElementsAre("settings 7 with 0 categories (services not configured)", "remote notifications (services not configured)"));
        EXPECT_TRUE(app.application->isRegisteredForRemoteNotifications());
        EXPECT_TRUE(AppServices::isConfigured());
        EXPECT_FALSE(PushMessaging::messaging().isConnected());
        EXPECT_EQ(app.delegate->window(), nullptr);
        // Launch itself prints nothing. runPending then drains queued work so that it cannot print
        // into the next round.
        EXPECT_EQ(console.lines().size(), printedBefore);
        NSRunLoop::mainRunLoop().runPending();
    }
}

TEST_F(AppDelegateTest, TheTokenRefreshAfterLaunchPrintsTheTokenAndConnects)
{
    app.delegate->applicationDidFinishLaunchingWithOptions(app.application, std::nullopt);

    // The token line and the refused line arrive after launch returns, so the test waits for both.
    ASSERT_TRUE(console.waitForLines(2));

    const auto token = InstanceIdentity::instanceID().token();
    ASSERT_TRUE(token);
    EXPECT_THAT(console.lines(), ElementsAre("InstanceID token: " + *token, StartsWith(refusedPrefix)));
}

TEST_F(AppDelegateTest, ARefreshWithoutATokenStillConnects)
{
    // Broken configuration text leaves no token after configure, yet a posted refresh still tries
    // to connect and prints only the refused line.
    services.writeConfigurationText("not a configuration");
    app.delegate->applicationDidFinishLaunchingWithOptions(app.application, std::nullopt);
    ASSERT_FALSE(InstanceIdentity::instanceID().token());

    postTokenRefresh();

    ASSERT_TRUE(console.waitForLines(1));
    EXPECT_THAT(console.lines(), ElementsAre(StartsWith(refusedPrefix)));
}

TEST_F(AppDelegateTest, TwoRefreshesInARowEachReportTheirConnection)
{
    app.delegate->applicationDidFinishLaunchingWithOptions(app.application, std::nullopt);
    // The two lines from launch are drained first, so the six-line wait below covers exactly the
    // four lines of the two refreshes.
    NSRunLoop::mainRunLoop().runUntil([&] { return console.lines().size() == 2; }, std::chrono::seconds(10));

    postTokenRefresh();
    postTokenRefresh();

    ASSERT_TRUE(console.waitForLines(6));
    const auto lines = console.lines();
    const auto tokenLine = "InstanceID token: " + InstanceIdentity::instanceID().token().value_or("");
    // The two refreshes may finish in either order, so their four lines are compared unordered.
    // value_or avoids throwing when there is no token.
    EXPECT_THAT(std::vector(lines.begin() + 2, lines.end()),
        testing::UnorderedElementsAre(tokenLine, tokenLine, StartsWith(refusedPrefix), StartsWith(refusedPrefix)));
}

TEST_F(AppDelegateTest, EnteringTheBackgroundBeforeAnyConnectionPrintsBothLines)
{
    // No connection was ever made, yet backgrounding still prints the disconnect line before the
    // background line.
    app.delegate->applicationDidEnterBackground(app.application);

    EXPECT_THAT(console.lines(), ElementsAre("Disconnected from FCM.", "APP ENTERS BACKGROUND MODE"));
    EXPECT_FALSE(PushMessaging::messaging().isConnected());
}

TEST_F(AppDelegateTest, BecomingActiveClearsTheBadgeEvenWhenItIsZeroAndNeverConnects)
{
    app.application->setApplicationIconBadgeNumber(3);
    app.delegate->applicationDidBecomeActive(app.application);
    EXPECT_EQ(app.application->applicationIconBadgeNumber(), 0);

    // Setting the badge to 0 when it is already 0 still counts as an update, as badgeUpdates
    // shows.
    const auto updates = app.application->badgeUpdates();
    app.delegate->applicationDidBecomeActive(app.application);
    EXPECT_EQ(app.application->badgeUpdates(), updates + 1);

    NSRunLoop::mainRunLoop().runPending();
    EXPECT_FALSE(PushMessaging::messaging().isConnected());
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(AppDelegateTest, OtherStateChangesDoNothing)
{
    app.delegate->applicationWillResignActive(app.application);
    app.delegate->applicationWillEnterForeground(app.application);
    app.delegate->applicationWillTerminate(app.application);
    NSRunLoop::mainRunLoop().runPending();

    EXPECT_TRUE(console.lines().empty());
}

struct PayloadCase {
    std::string name;
    NSDictionary payload;
    std::vector<std::string> lines;
};

class RemoteNotificationTest : public AppDelegateTest, public testing::WithParamInterface<PayloadCase> {};

TEST_P(RemoteNotificationTest, BothHandlersPrintTheSameLines)
{
    const auto& [name, payload, expected] = GetParam();
    std::optional<UIBackgroundFetchResult> fetchResult;

    app.delegate->applicationDidReceiveRemoteNotification(app.application, payload);
    app.delegate->applicationDidReceiveRemoteNotificationFetchCompletionHandler(app.application, payload,
        [&](UIBackgroundFetchResult result) { fetchResult = result; });

    // Each handler prints the expected lines once, so the console must hold them twice, in call
    // order. The fetch handler must also report NewData.
    auto twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_EQ(console.lines(), twice);
    EXPECT_EQ(fetchResult, UIBackgroundFetchResult::NewData);
}

// Expected payloads use the nested, indented dictionary description. Keys are sorted, and plain
// words stay unquoted while strings with dots, spaces or colons are quoted. Numbers stay bare, and
// control characters are escaped, as in \U001b and \n.
INSTANTIATE_TEST_SUITE_P(Payloads, RemoteNotificationTest,
    testing::Values(
        PayloadCase {"StringIdentifierWithoutQuotes", {{"gcm.message_id", "0:1476 x"}, {"aps", {{"alert", "Full moon"}}}},
            {"Message ID: 0:1476 x", "{\n    aps = {\n        alert = \"Full moon\";\n    };\n    \"gcm.message_id\" = \"0:1476 x\";\n}"}},
        PayloadCase {"NumberIdentifier", {{"gcm.message_id", 42}}, {"Message ID: 42", "{\n    \"gcm.message_id\" = 42;\n}"}},
        PayloadCase {"NoIdentifierPrintsThePayloadAlone", {{"sign", "aries"}}, {"{\n    sign = aries;\n}"}},
        PayloadCase {"ControlCharactersAreEscaped", {{"gcm.message_id", "\x1b[2Jgone"}, {"text", "a\nb"}},
            {"Message ID: \\U001b[2Jgone", "{\n    \"gcm.message_id\" = \"\\U001b[2Jgone\";\n    text = \"a\\nb\";\n}"}}),
    [](const testing::TestParamInfo<PayloadCase>& info) { return info.param.name; });

TEST(AppDelegateClass, IsKnownByItsModuleQualifiedNameAndStartsWithoutAWindow)
{
    // The class reports a module-qualified name, and a new delegate has no window until one is
    // set.
    EXPECT_EQ(NSStringFromClass<AppDelegate>(), "Astro_Vane.AppDelegate");
    ApplicationUnderTest app;
    EXPECT_EQ(app.delegate->window(), nullptr);

    const auto window = std::make_shared<UIWindow>();
    app.delegate->setWindow(window);
    EXPECT_EQ(app.delegate->window(), window);
}

}
