/*
 * Declares the application delegate, whose only state is the window. The token-refresh handler and
 * connectToFcm are not overrides; they are reached through the selectors registered in the
 * implementation.
 */
#pragma once

#include "platform/foundation/NSNotification.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIWindow.h"

#include <memory>

// Receives the application's launch, remote-notification and state-change callbacks and
// follows the push-messaging service. Holds the window, nothing else.
class AppDelegate : public UIResponder, public UIApplicationDelegate {
public:
    std::shared_ptr<UIWindow> window() const override { return window_; }
    void setWindow(std::shared_ptr<UIWindow> window) override { window_ = std::move(window); }

    bool applicationDidFinishLaunchingWithOptions(const std::shared_ptr<UIApplication>& application,
        const std::optional<NSDictionary>& launchOptions) override;
    // Called with the token-refresh notification; the notification itself is ignored.
    void tokenRefreshNotificationWithNotification(const std::shared_ptr<NSNotification>& notification);
    void connectToFcm();
    void applicationDidReceiveRemoteNotificationFetchCompletionHandler(const std::shared_ptr<UIApplication>& application,
        const NSDictionary& userInfo, FetchCompletionHandler completionHandler) override;
    void applicationDidReceiveRemoteNotification(const std::shared_ptr<UIApplication>& application, const NSDictionary& userInfo) override;
    void applicationWillResignActive(const std::shared_ptr<UIApplication>& application) override;
    void applicationDidEnterBackground(const std::shared_ptr<UIApplication>& application) override;
    void applicationWillEnterForeground(const std::shared_ptr<UIApplication>& application) override;
    void applicationDidBecomeActive(const std::shared_ptr<UIApplication>& application) override;
    void applicationWillTerminate(const std::shared_ptr<UIApplication>& application) override;
    // Clears the window before the base initialiser runs, so a fresh delegate has no window until
    // setWindow.
    std::shared_ptr<UIResponder> init();

private:
    // Static, since it reads only the payload and writes to the console.
    static void printRemoteNotification(const NSDictionary& userInfo);

    // Held strongly; window() hands out this same pointer, which may be null.
    std::shared_ptr<UIWindow> window_;
};
