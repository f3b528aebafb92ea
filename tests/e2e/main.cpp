#include "platform/foundation/Runtime.h"
#include "platform/uikit/UIApplicationMain.h"
#include "shell/AppDelegate.h"
#include "support/ServicesTestEnvironment.h"
#include "support/XvfbServer.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>

// The end-to-end tests run inside the application: UIApplicationMain starts it with its window
// on an X server of the tests' own, and the tests run from its main loop once it is up.
namespace {
XvfbServer& xServer()
{
    static XvfbServer server(1024, 900);
    return server;
}

ServicesTestEnvironment& services()
{
    // A broker address where nothing listens: the application carries on without push messages.
    static ServicesTestEnvironment environment(ServicesTestEnvironment::configurationFor("127.0.0.1", 9));
    return environment;
}
}

int main(int argc, char* argv[])
{
    testing::InitGoogleTest(&argc, argv);
    ::setenv("DISPLAY", xServer().display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("LANG", "en_US.UTF-8", 1);
    ::setenv("TZ", "UTC", 1);
    ::setenv("GTK_A11Y", "none", 1);
    services();
    g_idle_add(
        [](gpointer) -> gboolean {
            std::exit(RUN_ALL_TESTS());
        },
        nullptr);
    UIApplicationMain(argc, argv, std::nullopt, NSStringFromClass<AppDelegate>());
}
