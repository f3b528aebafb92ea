/*
 * Tests the application delegate against a broker the test starts itself. Launching prints the
 * instance token and then a connection line. A message published to the device topic is printed as
 * its message ID and a description. After going to the background, a published message prints
 * nothing. A port where nothing listens gives a failure line carrying the error. The fixture's
 * members are built in declaration order: the broker, then services configured for it, then the
 * application and the console capture.
 */
#include "platform/foundation/NSRunLoop.h"
#include "platform/services/InstanceIdentity.h"
#include "support/ApplicationUnderTest.h"
#include "support/ConsoleCapture.h"
#include "support/MosquittoBroker.h"
#include "support/ServicesTestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

// The delegate launched against a private broker, its first connection made.
class AppDelegateWithBrokerTest : public testing::Test {
protected:
    // Launching prints two lines, the token and the connection outcome. The token is read only
    // after that, to build the expected first line.
    void SetUp() override
    {
        app.application->launchWithOptions(std::nullopt);
        ASSERT_TRUE(console.waitForLines(2));
        token = InstanceIdentity::instanceID().token().value_or("");
    }

    MosquittoBroker broker;
    ServicesTestEnvironment services {broker};
    ApplicationUnderTest app;
    ConsoleCapture console;
    std::string token;
};

TEST_F(AppDelegateWithBrokerTest, TokenRefreshConnects)
{
    EXPECT_THAT(console.lines(), ElementsAre("InstanceID token: " + token, "You are connected to FCM."));
}

TEST_F(AppDelegateWithBrokerTest, AMessageToTheDeviceTopicIsPrinted)
{
    broker.publish(ServicesTestEnvironment::deviceTopic(), R"({"gcm.message_id": "0:1481700000", "aps": {"alert": "Venus enters Aquarius"}})");

    ASSERT_TRUE(console.waitForLines(4));
    const auto lines = console.lines();
    // The two launch lines are skipped. The description puts each nesting level four spaces
    // deeper.
    EXPECT_THAT(std::vector(lines.begin() + 2, lines.end()),
        ElementsAre("Message ID: 0:1481700000",
            "{\n    aps = {\n        alert = \"Venus enters Aquarius\";\n    };\n    \"gcm.message_id\" = \"0:1481700000\";\n}"));
}

TEST_F(AppDelegateWithBrokerTest, InTheBackgroundAPublishedMessagePrintsNothing)
{
    // The disconnect line comes before the background line. ASSERT stops the test if the delegate
    // is still connected when the message is published.
    app.application->enterBackground();
    ASSERT_THAT(console.lines(), ElementsAre(StartsWith("InstanceID token: "), "You are connected to FCM.", "Disconnected from FCM.",
                                     "APP ENTERS BACKGROUND MODE"));

    broker.publish(ServicesTestEnvironment::deviceTopic(), R"({"gcm.message_id": "0:2"})");

    // No fifth line may appear within half a second, so this wait is expected to time out.
    EXPECT_FALSE(console.waitForLines(5, std::chrono::milliseconds(500)));
}

TEST(AppDelegateWithoutBroker, TheConnectionFailureIsPrintedWithTheError)
{
    // A loopback port with no listener, so the connection is refused at once.
    ServicesTestEnvironment services {ServicesTestEnvironment::configurationFor("127.0.0.1", MosquittoBroker::unusedLoopbackPort())};
    ApplicationUnderTest app;
    ConsoleCapture console;

    app.application->launchWithOptions(std::nullopt);

    ASSERT_TRUE(console.waitForLines(2));
    EXPECT_THAT(console.lines()[1], StartsWith("SORRY! You are unable to connect with FCM. Error Domain="));
    EXPECT_THAT(console.lines()[1], HasSubstr("Connection refused"));
}

}
