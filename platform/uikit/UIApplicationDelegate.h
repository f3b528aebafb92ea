#pragma once

#include "platform/foundation/NSDescription.h"

#include <functional>
#include <memory>
#include <optional>

class UIApplication;
class UIWindow;

enum class UIBackgroundFetchResult { NewData, NoData, Failed };

// The callbacks an application sends its delegate, all on the main thread. Each has a
// default, so a delegate implements only what it needs.
class UIApplicationDelegate {
public:
    using FetchCompletionHandler = std::function<void(UIBackgroundFetchResult)>;

    virtual ~UIApplicationDelegate() = default;

    virtual std::shared_ptr<UIWindow> window() const { return nullptr; }
    virtual void setWindow(std::shared_ptr<UIWindow>) {}

    virtual bool applicationDidFinishLaunchingWithOptions(const std::shared_ptr<UIApplication>&, const std::optional<NSDictionary>&)
    {
        return true;
    }
    virtual void applicationDidReceiveRemoteNotification(const std::shared_ptr<UIApplication>&, const NSDictionary&) {}
    // The platform delivers every remote notification here; by default it goes to the
    // handler above and the fetch is reported as bringing no data.
    virtual void applicationDidReceiveRemoteNotificationFetchCompletionHandler(const std::shared_ptr<UIApplication>& application,
        const NSDictionary& userInfo, FetchCompletionHandler completionHandler)
    {
        applicationDidReceiveRemoteNotification(application, userInfo);
        completionHandler(UIBackgroundFetchResult::NoData);
    }
    virtual void applicationWillResignActive(const std::shared_ptr<UIApplication>&) {}
    virtual void applicationDidEnterBackground(const std::shared_ptr<UIApplication>&) {}
    virtual void applicationWillEnterForeground(const std::shared_ptr<UIApplication>&) {}
    virtual void applicationDidBecomeActive(const std::shared_ptr<UIApplication>&) {}
    virtual void applicationWillTerminate(const std::shared_ptr<UIApplication>&) {}
};
