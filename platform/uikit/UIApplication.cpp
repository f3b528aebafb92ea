/*
 * Keeps the shared application in a process-wide slot guarded by one mutex, and drives the
 * application's lifecycle by setting its state and telling the delegate at each step.
 * Remote-notification posts reach the application through a single observer, registered the first
 * time the shared application is read or set. That observer looks up the shared application when
 * each payload arrives, so replacing the application redirects later payloads. Only the slot is
 * locked; the lifecycle methods themselves take no lock.
 */
#include "platform/uikit/UIApplication.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RemoteNotifications.h"
#include "platform/foundation/Runtime.h"

#include <mutex>

namespace {
[[maybe_unused]] const RuntimeClass<UIApplication, UIResponder> applicationClass("UIApplication");

// A function-local static, so the mutex is constructed on first use.
std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<UIApplication>& sharedSlot()
{
    static std::shared_ptr<UIApplication> application;
    return application;
}

// Copies the pointer under the lock, so the caller keeps its own reference even if the slot is
// replaced right after.
std::shared_ptr<UIApplication> currentApplication()
{
    std::lock_guard lock(sharedMutex());
    return sharedSlot();
}

// Payloads from push messaging go to whichever application is the shared one when they arrive.
void deliverRemoteNotificationsToTheSharedApplication()
{
    // The static local makes this registration happen once, however often sharedApplication or
    // setSharedApplication run, and keeps the observation alive for the process.
    static const auto observation = NSNotificationCenter::defaultCenter().addObserverForNameObjectUsingBlock(
        std::string(remoteNotificationReceivedNotification), nullptr, [](const std::shared_ptr<NSNotification>& notification) {
            // While the slot is empty the payload is dropped.
            if (const auto application = currentApplication()) {
                application->deliverRemoteNotification(notification->userInfo());
            }
        });
}
}

std::shared_ptr<UIApplication> UIApplication::sharedApplication()
{
    // Called before taking the lock, because the observer locks the same mutex through
    // currentApplication.
    deliverRemoteNotificationsToTheSharedApplication();
    std::lock_guard lock(sharedMutex());
    // Created lazily; a slot emptied by setSharedApplication(nullptr) is filled with a fresh
    // default application here.
    if (!sharedSlot()) {
        sharedSlot() = std::make_shared<UIApplication>();
    }
    return sharedSlot();
}

void UIApplication::setSharedApplication(std::shared_ptr<UIApplication> application)
{
    deliverRemoteNotificationsToTheSharedApplication();
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::move(application);
}

void UIApplication::registerUserNotificationSettings(const std::shared_ptr<UIUserNotificationSettings>& settings)
{
    notificationSettings_ = settings;
}

void UIApplication::setApplicationIconBadgeNumber(NSInteger number)
{
    badgeNumber_ = number;
    ++badgeUpdates_;
}

bool UIApplication::launchWithOptions(const std::optional<NSDictionary>& launchOptions)
{
    // Without a delegate the launch counts as succeeded; becomeActive runs even when the delegate
    // returns false.
    const bool launched = !delegate_ || delegate_->applicationDidFinishLaunchingWithOptions(sharedAs<UIApplication>(), launchOptions);
    becomeActive();
    return launched;
}

void UIApplication::becomeActive()
{
    state_ = UIApplicationState::Active;
    if (delegate_) {
        delegate_->applicationDidBecomeActive(sharedAs<UIApplication>());
    }
}

void UIApplication::enterBackground()
{
    // Repeated calls are ignored, so terminate after a background entry does not resign or notify
    // twice.
    if (state_ == UIApplicationState::Background) {
        return;
    }
    // Taken once so both callbacks receive the same reference.
    const auto self = sharedAs<UIApplication>();
    if (delegate_) {
        delegate_->applicationWillResignActive(self);
    }
    state_ = UIApplicationState::Background;
    if (delegate_) {
        delegate_->applicationDidEnterBackground(self);
    }
}

void UIApplication::enterForeground()
{
    // Only a backgrounded application comes forward; from Active or Inactive this does nothing.
    if (state_ != UIApplicationState::Background) {
        return;
    }
    state_ = UIApplicationState::Inactive;
    if (delegate_) {
        delegate_->applicationWillEnterForeground(sharedAs<UIApplication>());
    }
    becomeActive();
}

void UIApplication::terminate()
{
    // Termination passes through the background first; if already backgrounded, only
    // applicationWillTerminate is sent.
    enterBackground();
    if (delegate_) {
        delegate_->applicationWillTerminate(sharedAs<UIApplication>());
    }
}

void UIApplication::deliverRemoteNotification(const NSDictionary& payload)
{
    if (delegate_) {
        // The completion handler discards whatever result the delegate reports.
        delegate_->applicationDidReceiveRemoteNotificationFetchCompletionHandler(sharedAs<UIApplication>(), payload,
            [](UIBackgroundFetchResult) {});
    }
}
