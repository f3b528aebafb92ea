/*
 * Puts the MainVC tab bar controller of the Main storyboard at the root of the app delegate's
 * window. A missing or wrong screen or a wrong delegate is logged and changes nothing; a missing
 * window is skipped without a log. sharedHelper hands out one Helper.
 */
#include "shell/Helper.h"

#include "platform/foundation/Console.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITabBarController.h"
#include "shell/AppDelegate.h"

#include <exception>
#include <memory>
#include <string>

namespace {
std::shared_ptr<UITabBarController> instantiateMainScreen()
{
    try {
        // A null bundle asks for the main bundle; exceptions thrown while loading are caught below
        // and logged.
        const auto screen = UIStoryboard::storyboardWithNameBundle("Main", nullptr)->instantiateViewControllerWithIdentifier("MainVC");
        if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(screen)) {
            return tabs;
        }
        Console::logError("the main screen is not shown: \"MainVC\" of \"Main\" is not a tab bar controller");
    } catch (const std::exception& error) {
        Console::logError(std::string("the main screen is not shown: ") + error.what());
    }
    return nullptr;
}
}

void Helper::showMainScreen() const
{
    const auto mainScreen = instantiateMainScreen();
    if (!mainScreen) {
        return;
    }
    const auto delegate = std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
    if (!delegate) {
        Console::logError("the main screen is not shown: the application's delegate is not the AppDelegate");
        return;
    }
    // Without a window nothing happens and nothing is logged.
    if (const auto window = delegate->window()) {
        window->setRootViewController(mainScreen);
    }
}

const Helper& sharedHelper()
{
    // A function-local static: its initialisation is thread-safe and happens once.
    static const Helper helper;
    return helper;
}
