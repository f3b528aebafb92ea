#pragma once

#include "platform/uikit/UIApplication.h"
#include "shell/AppDelegate.h"

#include <memory>
#include <string>
#include <vector>

// The application object as UIApplicationMain makes it, noting the registrations it receives
// and whether the services were configured at that moment.
class RecordingApplication : public UIApplication {
public:
    void registerUserNotificationSettings(const std::shared_ptr<UIUserNotificationSettings>& settings) override;
    void registerForRemoteNotifications() override;

    std::vector<std::string> steps;
};

// A shared application with a fresh AppDelegate made by its class name. Leaves no task on the
// main run loop, no push session and no delegate behind.
class ApplicationUnderTest {
public:
    ApplicationUnderTest();
    ~ApplicationUnderTest();

    ApplicationUnderTest(const ApplicationUnderTest&) = delete;
    ApplicationUnderTest& operator=(const ApplicationUnderTest&) = delete;

    std::shared_ptr<RecordingApplication> application;
    std::shared_ptr<AppDelegate> delegate;
};
