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

// Whatever GTK, GLib or WebKit warn about while the window is driven (a critical is a failed
// check in the toolkit) fails the test that was running.
GLogWriterOutput failOnWarnings(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer)
{
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
        char* message = g_log_writer_format_fields(level, fields, count, FALSE);
        ADD_FAILURE() << message;
        g_free(message);
    }
    return g_log_writer_default(level, fields, count, nullptr);
}
}

int main(int argc, char* argv[])
{
    g_log_set_writer_func(failOnWarnings, nullptr, nullptr);
    testing::InitGoogleTest(&argc, argv);
    ::setenv("DISPLAY", xServer().display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    // Dates read as in en_US; C.UTF-8 is the one locale that every system has installed.
    ::setenv("LANG", "C.UTF-8", 1);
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
