/*
 * Tests for the sign-in screen and the shell's Helper, which moves the window's root to the MainVC
 * tab bar controller. Loading the sign-in view styles both buttons, may keep an anonymous user
 * file, and switches the root right away; the sign-in completion later runs on the main loop.
 * Button actions print their lines before any switch, and only fbLogin replaces the root.
 * showMainScreen leaves the window as it was whenever it cannot switch, and the death tests check
 * the shared Helper under concurrent first use and a full launch through UIApplicationMain.
 * Services point at a loopback port where no broker listens.
 */
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/services/AppServices.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIApplicationMain.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIWindow.h"
#include "shell/Helper.h"
#include "shell/SignInViewController.h"
#include "support/ApplicationUnderTest.h"
#include "support/ConsoleCapture.h"
#include "support/MosquittoBroker.h"
#include "support/ScreenByName.h"
#include "support/ServicesTestEnvironment.h"
#include "support/TemporaryDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <latch>
#include <thread>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// A styled button has a white border 1 point wide and corners of radius 5.
bool isStyled(const std::shared_ptr<UIButton>& button)
{
    const auto layer = button->layer();
    return layer->borderWidth() == 1.0 && layer->borderColor() == UIColor::whiteColor()->CGColor() && layer->cornerRadius() == 5.0;
}

// Gives null when Main's initial scene is not a SignInViewController.
std::shared_ptr<SignInViewController> signInFromStoryboard()
{
    return std::dynamic_pointer_cast<SignInViewController>(
        UIStoryboard::storyboardWithNameBundle("Main", nullptr)->instantiateInitialViewController());
}

// MainVC is recognized as a tab bar controller with four tabs.
bool isMainTabScreen(const std::shared_ptr<UIViewController>& controller)
{
    const auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller);
    return tabs && tabs->viewControllers().size() == 4;
}

// An application with the AppDelegate, its window showing a placeholder, and services that
// reach no broker.
class SignInTest : public testing::Test {
protected:
    // The placeholder stays the root until something replaces it, so a test can see whether a
    // switch happened.
    SignInTest()
    {
        window->setRootViewController(placeholder);
        app.delegate->setWindow(window);
    }

    void configureServices()
    {
        AppServices::configure();
        // The token refresh that configure posts; nobody observes it here.
        NSRunLoop::mainRunLoop().runPending();
    }

    // Declared first, so the services configuration exists before the application is set up.
    ServicesTestEnvironment services {ServicesTestEnvironment::configurationFor("127.0.0.1", MosquittoBroker::unusedLoopbackPort())};
    ApplicationUnderTest app;
    ConsoleCapture console;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UIViewController> placeholder = std::make_shared<UIViewController>();
};

struct ViewLoadCase {
    const char* name;
    bool configured;
    bool dataFolderBlocked;
    bool fromStoryboard;
    bool userKept;
    // One expected standard error line per part; the test checks both the line count and each
    // part.
    std::vector<const char*> errorParts;
};

TEST_F(SignInTest, LoadingTheViewStylesSignsInAndSwitchesAtOnce)
{
    const ViewLoadCase cases[] = {
        {"with an authentication client", true, false, true, true, {}},
        {"without an authentication client", false, false, true, false, {}},
        {"with a sign-in that gives no user", true, true, true, false, {"anonymous user cannot be kept"}},
        {"without outlets", true, false, false, true, {"outlet loginButton", "outlet loginAnonymous"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Resetting services and deleting the data folder's parent keeps each row from seeing an
        // earlier row's state.
        AppServices::resetForTesting();
        std::filesystem::remove_all(services.dataFolder().parent_path());
        if (row.configured) {
            configureServices();
        }
        // A regular file stands where the data folder's parent should be, so nothing can be
        // written below it.
        if (row.dataFolderBlocked) {
            std::filesystem::remove_all(services.dataFolder().parent_path());
            std::ofstream(services.dataFolder().parent_path()) << "in the way";
        }
        // Built without the storyboard, the screen has no button outlets, and each missing outlet
        // gives one error line.
        const auto screen = row.fromStoryboard ? signInFromStoryboard() : screenByName<SignInViewController>("SignInViewController");
        ASSERT_NE(screen, nullptr);
        // The screen is the root before its view loads, so the switch during loading must replace
        // it.
        window->setRootViewController(screen);

        testing::internal::CaptureStderr();
        screen->view();
        const auto errors = testing::internal::GetCapturedStderr();

        // The switch happens inside view(), before the main loop runs anything.
        const auto mainScreen = window->rootViewController();
        EXPECT_TRUE(isMainTabScreen(mainScreen));
        if (row.fromStoryboard) {
            EXPECT_TRUE(isStyled(screen->loginButton()));
            EXPECT_TRUE(isStyled(screen->loginAnonymous()));
        }
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), static_cast<long>(row.errorParts.size())) << errors;
        for (const auto* part : row.errorParts) {
            EXPECT_THAT(errors, HasSubstr(part));
        }
        EXPECT_EQ(std::filesystem::is_regular_file(services.dataFolder() / "anonymous-user"), row.userKept);

        // The sign-in completes only now, on the loop: it changes nothing and prints nothing.
        EXPECT_EQ(NSRunLoop::mainRunLoop().runPending(), row.configured ? 1u : 0u);
        EXPECT_EQ(window->rootViewController(), mainScreen);
        EXPECT_TRUE(console.lines().empty());
    }
}

struct ActionCase {
    const char* element;
    std::vector<std::string> lines;
    bool switches;
};

// The rows run in order on one screen, and fbLogin runs twice to show that it replaces the root
// every time.
TEST_F(SignInTest, ButtonsPrintTheirLinesAndOnlyFacebookLoginSwitchesEachTime)
{
    const ActionCase cases[] = {
        {"login", {}, false},
        {"fbLogin", {"FB Log in Tapped"}, true},
        {"fbLogin", {"FB Log in Tapped"}, true},
        {"register", {"Register Button Taped"}, false},
        {"loginAnonymous", {}, false},
    };
    const auto screen = signInFromStoryboard();
    ASSERT_NE(screen, nullptr);
    const auto view = screen->view();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.element);
        const auto button = std::dynamic_pointer_cast<UIButton>(view->viewWithIdentifier(row.element));
        ASSERT_NE(button, nullptr);
        const auto rootBefore = window->rootViewController();
        const auto printedBefore = console.lines().size();
        std::vector<std::shared_ptr<UIViewController>> rootsWhenPrinted;
        // Passing null returns the current sink, that of ConsoleCapture, which the wrapper then
        // forwards to after noting the root.
        auto sink = Console::setSink(nullptr);
        Console::setSink([&](std::string_view line) {
            rootsWhenPrinted.push_back(window->rootViewController());
            sink(line);
        });

        button->sendActionsForControlEvents(UIControlEvents::TouchUpInside);

        Console::setSink(std::move(sink));
        const auto lines = console.lines();
        // Only the lines printed by this tap are compared.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(printedBefore), lines.end()), row.lines);
        EXPECT_TRUE(std::all_of(rootsWhenPrinted.begin(), rootsWhenPrinted.end(), [&](const auto& root) { return root == rootBefore; }))
            << "printed after the switch";
        EXPECT_EQ(window->rootViewController() != rootBefore, row.switches);
        // The root is the tab screen even when nothing switched, since loading the view already
        // switched it.
        EXPECT_TRUE(isMainTabScreen(window->rootViewController()));
    }
}

// A delegate of another class that only holds a window; it makes the case where the application's
// delegate is not the AppDelegate.
class OtherDelegate : public UIApplicationDelegate {
public:
    std::shared_ptr<UIWindow> window() const override { return window_; }
    void setWindow(std::shared_ptr<UIWindow> window) override { window_ = std::move(window); }

private:
    std::shared_ptr<UIWindow> window_;
};

struct SwitchFailureCase {
    const char* name;
    const char* storyboard;
    bool appDelegate;
    bool windowPresent;
    const char* errorPart;
};

TEST_F(SignInTest, ShowMainScreenChangesNothingWhenItCannot)
{
    // Each row makes exactly one thing fail; an empty window fails without writing anything.
    const SwitchFailureCase cases[] = {
        {"an empty window", nullptr, true, false, nullptr},
        {"a delegate that is not the AppDelegate", nullptr, false, true, "delegate is not the AppDelegate"},
        {"no MainVC in Main", R"({"initialScene": "a", "scenes": [{"id": "a", "kind": "viewController"}]})", true, true,
            "no scene with the identifier \"MainVC\""},
        {"a MainVC that is no tab bar controller",
            R"({"initialScene": "a", "scenes": [{"id": "a", "kind": "viewController", "storyboardIdentifier": "MainVC"}]})", true, true,
            "\"MainVC\" of \"Main\" is not a tab bar controller"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        TemporaryDirectory bundleFolder;
        std::shared_ptr<NSBundle> previousBundle;
        // A temporary bundle holding the given Main storyboard becomes the main bundle until the
        // call returns.
        if (row.storyboard) {
            std::ofstream(bundleFolder.path() / "Main.storyboard") << row.storyboard;
            previousBundle = NSBundle::setMainBundle(std::make_shared<NSBundle>(bundleFolder.path()));
        }
        const auto other = std::make_shared<OtherDelegate>();
        other->setWindow(window);
        app.application->setDelegate(row.appDelegate ? std::shared_ptr<UIApplicationDelegate>(app.delegate) : other);
        app.delegate->setWindow(row.windowPresent ? window : nullptr);

        testing::internal::CaptureStderr();
        sharedHelper().showMainScreen();
        const auto errors = testing::internal::GetCapturedStderr();

        if (previousBundle) {
            NSBundle::setMainBundle(previousBundle);
        }
        // Any failure leaves the placeholder as root and the delegate's window as it was.
        EXPECT_EQ(window->rootViewController(), placeholder);
        EXPECT_EQ(app.delegate->window(), row.windowPresent ? window : nullptr);
        if (row.errorPart) {
            EXPECT_THAT(errors, HasSubstr(row.errorPart));
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        } else {
            EXPECT_EQ(errors, "");
        }
    }
    EXPECT_TRUE(console.lines().empty());
}

void useSharedHelperFromManyThreadsAndExit()
{
    constexpr int threadCount = 8;
    // The latch holds all eight threads until each has arrived, so their first calls to
    // sharedHelper overlap.
    std::latch start(threadCount);
    std::vector<const Helper*> seen(threadCount);
    {
        std::vector<std::jthread> threads;
        for (int index = 0; index < threadCount; ++index) {
            threads.emplace_back([&start, &seen, index] {
                start.arrive_and_wait();
                seen[index] = &sharedHelper();
            });
        }
    }
    const bool one = std::all_of(seen.begin(), seen.end(), [&](const Helper* helper) { return helper == seen.front(); });
    // _Exit ends the child without running destructors; code 0 means every thread got the instance
    // that a later call returns.
    std::_Exit(one && seen.front() == &sharedHelper() ? 0 : 1);
}

TEST(SharedHelperDeathTest, ConcurrentFirstUsesMakeOneInstance)
{
    // The threadsafe style runs the child as a freshly started copy of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a fresh process, so that these really are the first uses.
    EXPECT_EXIT(useSharedHelperFromManyThreadsAndExit(), testing::ExitedWithCode(0), "");
}

// Runs on the main loop's first turn, after UIApplicationMain has launched and shown the window.
// Exiting skips the destructors, so it removes the services folder of this process itself.
void checkTheLaunchAndExit(const std::filesystem::path& servicesFolder, const std::filesystem::path& userFile)
{
    const auto window = UIApplication::sharedApplication()->delegate()->window();
    std::string fault;
    // The first check that fails decides the message.
    if (!window || !window->isKeyWindow()) {
        fault = "the window is not shown";
    } else if (!isMainTabScreen(window->rootViewController())) {
        fault = "the root is not MainVC";
    } else if (!std::filesystem::is_regular_file(userFile)) {
        fault = "no anonymous user was kept";
    }
    std::filesystem::remove_all(servicesFolder);
    // stderr gets the message, or an empty line on success.
    std::fputs((fault + "\n").c_str(), stderr);
    std::_Exit(fault.empty() ? 0 : 1);
}

void launchAndCheck(const ServicesTestEnvironment& services)
{
    // Posted before UIApplicationMain, so it runs on the loop's first turn.
    NSRunLoop::mainRunLoop().post([folder = services.configurationFile().parent_path(), userFile = services.dataFolder() / "anonymous-user"] {
        checkTheLaunchAndExit(folder, userFile);
    });
    char name[] = "astro-vane";
    char* arguments[] = {name, nullptr};
    // One argument and no principal class name, with AppDelegate as the delegate class.
    UIApplicationMain(1, arguments, std::nullopt, NSStringFromClass<AppDelegate>());
}

TEST(LaunchDeathTest, TheSignInScreenShowsAtLaunchSignsInAndEndsWithMainVCAsRoot)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Nothing listens on the loopback port, so the launch reaches no broker.
    ServicesTestEnvironment services {ServicesTestEnvironment::configurationFor("127.0.0.1", MosquittoBroker::unusedLoopbackPort())};
    EXPECT_EXIT(launchAndCheck(services), testing::ExitedWithCode(0), "");
}

}
