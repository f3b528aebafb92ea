#include "platform/uikit/UIApplicationMain.h"

#include "platform/foundation/BoundedJSON.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/Runtime.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDisplay.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIWindow.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <pthread.h>
#include <thread>

namespace {
constexpr const char* mainStoryboardKey = "UIMainStoryboardFile";

// Signals are taken by one waiting thread, so that the main thread ends on its own loop.
// Blocked before any other thread starts, so that every later thread inherits the mask.
// A closed terminal (SIGHUP) and Ctrl-\ (SIGQUIT) end the application as Ctrl-C does.
sigset_t blockTerminationSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        sigaddset(&signals, number);
    }
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return signals;
}

// The first signal ends the application on its loop, ahead of anything waiting there; a second
// one, should that hang, at once.
void terminateOnSignal(sigset_t signals)
{
    std::thread([signals] {
        int received = 0;
        sigwait(&signals, &received);
        NSRunLoop::mainRunLoop().postFirst([] {
            UIApplication::sharedApplication()->terminate();
            NSRunLoop::mainRunLoop().stop();
        });
        sigwait(&signals, &received);
        std::_Exit(EXIT_FAILURE);
    }).detach();
}

// An object of the named class, which must be a T; a start without it is pointless.
template <class T>
std::shared_ptr<T> instantiateNamed(const std::string& className, const std::string& role)
{
    NSCoder coder;
    auto object = std::dynamic_pointer_cast<T>(Runtime::shared().instantiate(className, coder));
    if (!object) {
        Console::logError("the " + role + " class " + className + " cannot be created");
        std::exit(EXIT_FAILURE);
    }
    return object;
}

// A bundle whose settings or storyboard are damaged has no screen to show: the start ends here.
[[noreturn]] void endForDamagedBundle(const std::string& fault)
{
    Console::logError(fault);
    std::exit(EXIT_FAILURE);
}

std::string mainStoryboardName()
{
    const auto bundle = NSBundle::mainBundle();
    const auto info = bundle->pathForResourceOfType("Info", "json");
    if (!info) {
        endForDamagedBundle("Info.json is missing from the bundle " + bundle->bundlePath().string() + ", so no main storyboard is named");
    }
    std::ifstream file(*info);
    const auto settings = BoundedJSON::parse(file);
    if (const auto* refusal = std::get_if<BoundedJSON::Refusal>(&settings)) {
        endForDamagedBundle("Info.json: " + *info
            + (*refusal == BoundedJSON::Refusal::NestedTooDeeply ? " is nested too deeply" : " is not JSON"));
    }
    const auto& values = std::get<nlohmann::json>(settings);
    const auto name = values.find(mainStoryboardKey);
    if (name == values.end() || !name->is_string()) {
        endForDamagedBundle("Info.json names no main storyboard");
    }
    return name->get<std::string>();
}

std::shared_ptr<UIWindow> loadMainStoryboard(UIApplicationDelegate& delegate)
{
    const auto name = mainStoryboardName();
    try {
        auto window = std::make_shared<UIWindow>();
        window->setRootViewController(UIStoryboard::storyboardWithNameBundle(name, nullptr)->instantiateInitialViewController());
        delegate.setWindow(window);
        return window;
    } catch (const std::exception& error) {
        endForDamagedBundle(error.what());
    }
}

// The display that shows the window, or none: the model then runs alone and says so.
UIDisplay* shownDisplay()
{
    auto* const display = UIDisplay::installed();
    if (display && display->open()) {
        return display;
    }
    Console::logError("no screen can be opened, so no window can be shown; the application runs without one");
    return nullptr;
}
}

int UIApplicationMain(int, char*[], const std::optional<std::string>& principalClassName, const std::optional<std::string>& delegateClassName)
{
    auto* const display = shownDisplay();
    if (!display) {
        terminateOnSignal(blockTerminationSignals());
    }
    const auto application = principalClassName ? instantiateNamed<UIApplication>(*principalClassName, "principal")
                                                 : std::make_shared<UIApplication>();
    UIApplication::setSharedApplication(application);
    const auto delegate = delegateClassName ? instantiateNamed<UIApplicationDelegate>(*delegateClassName, "delegate") : nullptr;
    application->setDelegate(delegate);
    const auto window = delegate ? loadMainStoryboard(*delegate) : nullptr;
    if (display) {
        display->run(application);
        std::exit(EXIT_SUCCESS);
    }
    application->launchWithOptions(std::nullopt);
    // Shown after the launch handler, so the first screen finds the services configured.
    if (window) {
        window->makeKeyAndVisible();
    }
    NSRunLoop::mainRunLoop().run();
    std::exit(EXIT_SUCCESS);
}
