/*
 * Builds a shared application whose two registration overrides record a step, including whether
 * the services were configured at that moment, before passing on to UIApplication. The constructor
 * creates the delegate through the runtime by its registered class name and installs both. The
 * destructor disconnects push messaging and drains the main run loop before clearing the shared
 * application.
 */
#include "support/ApplicationUnderTest.h"

#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/Runtime.h"
#include "platform/services/AppServices.h"
#include "platform/services/PushMessaging.h"

#include <stdexcept>

namespace {
std::string configuredNote()
{
    return AppServices::isConfigured() ? " (services configured)" : " (services not configured)";
}
}

void RecordingApplication::registerUserNotificationSettings(const std::shared_ptr<UIUserNotificationSettings>& settings)
{
    // For example, types() of 7 with two categories, after configuration, records "settings 7 with
    // 2 categories (services configured)".
    steps.push_back("settings " + std::to_string(settings->types()) + " with " + std::to_string(settings->categories().size())
        + " categories" + configuredNote());
    UIApplication::registerUserNotificationSettings(settings);
}

void RecordingApplication::registerForRemoteNotifications()
{
    steps.push_back("remote notifications" + configuredNote());
    UIApplication::registerForRemoteNotifications();
}

ApplicationUnderTest::ApplicationUnderTest()
    : application(std::make_shared<RecordingApplication>())
{
    NSCoder coder;
    // A failed lookup or a delegate of another class both give null here, and that is turned into
    // an exception.
    delegate = std::dynamic_pointer_cast<AppDelegate>(Runtime::shared().instantiate(NSStringFromClass<AppDelegate>(), coder));
    if (!delegate) {
        throw std::logic_error("the application delegate class is not registered");
    }
    UIApplication::setSharedApplication(application);
    application->setDelegate(delegate);
}

ApplicationUnderTest::~ApplicationUnderTest()
{
    // Disconnecting may post work to the main run loop, so runPending follows it, leaving nothing
    // queued for the next test.
    PushMessaging::messaging().disconnect();
    NSRunLoop::mainRunLoop().runPending();
    // The shared application would otherwise keep the delegate listening in later tests.
    UIApplication::setSharedApplication(nullptr);
}
