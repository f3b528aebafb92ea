/*
 * At launch the delegate asks for alert, badge and sound permission, registers for remote
 * notifications and configures the app services. It then observes the token-refresh notification
 * by a selector name, which the runtime registration maps to
 * tokenRefreshNotificationWithNotification. A refresh prints the token if there is one and
 * connects to push messaging again. Both remote-notification callbacks print the payload, entering
 * the background disconnects, and becoming active clears the badge.
 */
#include "shell/AppDelegate.h"

#include "platform/foundation/Console.h"
#include "platform/foundation/NSDescription.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Runtime.h"
#include "platform/services/AppServices.h"
#include "platform/services/InstanceIdentity.h"
#include "platform/services/PushMessaging.h"
#include "platform/uikit/UIUserNotificationSettings.h"

namespace {
// These selector strings are the ones addObserverSelectorNameObject uses below, and the two must
// be kept identical.
[[maybe_unused]] const auto appDelegateClass = RuntimeClass<AppDelegate, UIResponder>("Astro_Vane.AppDelegate")
    .method("tokenRefreshNotificationWithNotification:", &AppDelegate::tokenRefreshNotificationWithNotification)
    .method("connectToFcm", &AppDelegate::connectToFcm);

constexpr const char* messageIdKey = "gcm.message_id";

// Shared completion for both connect paths: a non-null error prints its description, otherwise
// success is printed.
void printConnectionOutcome(const std::shared_ptr<NSError>& error)
{
    if (error) {
        Console::printLine("SORRY! You are unable to connect with FCM. " + error->description());
    } else {
        Console::printLine("You are connected to FCM.");
    }
}
}

std::shared_ptr<UIResponder> AppDelegate::init()
{
    window_.reset();
    return UIResponder::init();
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(const std::shared_ptr<UIApplication>& application,
    const std::optional<NSDictionary>&)
{
    const auto settings = UIUserNotificationSettings::settingsForTypesCategories(
        UIUserNotificationTypeAlert | UIUserNotificationTypeBadge | UIUserNotificationTypeSound);
    application->registerUserNotificationSettings(settings);
    application->registerForRemoteNotifications();
    AppServices::configure();
    // Observing with a null object means refresh notifications from any sender arrive.
    NSNotificationCenter::defaultCenter().addObserverSelectorNameObject(shared_from_this(),
        "tokenRefreshNotificationWithNotification:", std::string(InstanceIdentity::tokenRefreshNotification), nullptr);
    return true;
}

void AppDelegate::tokenRefreshNotificationWithNotification(const std::shared_ptr<NSNotification>&)
{
    if (const auto token = InstanceIdentity::instanceID().token()) {
        Console::printLine("InstanceID token: " + *token);
    }
    PushMessaging::messaging().connectWithCompletion(printConnectionOutcome);
}

void AppDelegate::connectToFcm()
{
    PushMessaging::messaging().connectWithCompletion(printConnectionOutcome);
}

void AppDelegate::printRemoteNotification(const NSDictionary& userInfo)
{
    // When the payload has a value under gcm.message_id, that value is printed before the whole
    // dictionary.
    if (const auto messageId = userInfo.find(messageIdKey); messageId != userInfo.end()) {
        Console::printLine("Message ID: " + describeValue(*messageId));
    }
    Console::printLine(describeValue(userInfo));
}

void AppDelegate::applicationDidReceiveRemoteNotificationFetchCompletionHandler(const std::shared_ptr<UIApplication>&,
    const NSDictionary& userInfo, FetchCompletionHandler completionHandler)
{
    printRemoteNotification(userInfo);
    // Every notification reports NewData, whatever it carried.
    completionHandler(UIBackgroundFetchResult::NewData);
}

void AppDelegate::applicationDidReceiveRemoteNotification(const std::shared_ptr<UIApplication>&, const NSDictionary& userInfo)
{
    printRemoteNotification(userInfo);
}

void AppDelegate::applicationWillResignActive(const std::shared_ptr<UIApplication>&)
{
}

void AppDelegate::applicationDidEnterBackground(const std::shared_ptr<UIApplication>&)
{
    PushMessaging::messaging().disconnect();
    Console::printLine("Disconnected from FCM.");
    Console::printLine("APP ENTERS BACKGROUND MODE");
}

void AppDelegate::applicationWillEnterForeground(const std::shared_ptr<UIApplication>&)
{
}

void AppDelegate::applicationDidBecomeActive(const std::shared_ptr<UIApplication>&)
{
    // Clears the badge each time the app becomes active, through the shared application rather
    // than the parameter.
    UIApplication::sharedApplication()->setApplicationIconBadgeNumber(0);
}

void AppDelegate::applicationWillTerminate(const std::shared_ptr<UIApplication>&)
{
}
