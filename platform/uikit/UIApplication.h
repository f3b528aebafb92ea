#pragma once

#include "platform/foundation/NSDescription.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIUserNotificationSettings.h"

#include <memory>
#include <optional>

enum class UIApplicationState { Active, Inactive, Background };

// The one application object. Its state changes are model events: the display, the
// interrupt handler or a test calls them and the delegate hears of each step.
class UIApplication : public UIResponder {
public:
    static std::shared_ptr<UIApplication> sharedApplication();
    // Makes the given object the shared application (UIApplicationMain, tests); none drops it.
    static void setSharedApplication(std::shared_ptr<UIApplication> application);

    std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    virtual void registerUserNotificationSettings(const std::shared_ptr<UIUserNotificationSettings>& settings);
    std::shared_ptr<UIUserNotificationSettings> currentUserNotificationSettings() const { return notificationSettings_; }
    virtual void registerForRemoteNotifications() { registeredForRemoteNotifications_ = true; }
    bool isRegisteredForRemoteNotifications() const { return registeredForRemoteNotifications_; }

    NSInteger applicationIconBadgeNumber() const { return badgeNumber_; }
    void setApplicationIconBadgeNumber(NSInteger number);
    // How many times the badge was set; a display redraws the icon on each.
    std::size_t badgeUpdates() const { return badgeUpdates_; }

    UIApplicationState applicationState() const { return state_; }

    bool launchWithOptions(const std::optional<NSDictionary>& launchOptions);
    void becomeActive();
    void enterBackground();
    void enterForeground();
    void terminate();

    // Hands a payload from push messaging to the delegate.
    void deliverRemoteNotification(const NSDictionary& payload);

private:
    std::shared_ptr<UIApplicationDelegate> delegate_;
    std::shared_ptr<UIUserNotificationSettings> notificationSettings_;
    bool registeredForRemoteNotifications_ = false;
    NSInteger badgeNumber_ = 0;
    std::size_t badgeUpdates_ = 0;
    UIApplicationState state_ = UIApplicationState::Inactive;
};
