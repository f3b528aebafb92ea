#include "display/GtkDisplay.h"

#include "display/DisplayApplication.h"
#include "display/RunningInstance.h"
#include "platform/foundation/Console.h"
#include "platform/services/DataFolder.h"

#include <gtk/gtk.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <pthread.h>

namespace {
[[maybe_unused]] const bool installed = (UIDisplay::install(std::make_unique<GtkDisplay>()), true);

sigset_t terminationSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        sigaddset(&signals, signal);
    }
    return signals;
}

// WebKit's JavaScript engine starts a thread while its library loads, before main. The
// termination signals are blocked before any library initialiser runs, so that no such thread
// takes them: without a screen the model's loop waits for them, and the display unblocks them
// on the main thread for GLib.
void blockTerminationSignalsBeforeLibrariesLoad(int, char**, char**)
{
    const auto signals = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}
[[gnu::section(".preinit_array"), gnu::used]] void (*const blockBeforeLibraries)(int, char**, char**) = blockTerminationSignalsBeforeLibrariesLoad;

bool nonEmpty(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

// Without a GPU, GL is drawn in software (llvmpipe), which costs far more than drawing these
// widgets with cairo: a few hundred milliseconds before the first frame. GDK would still load
// llvmpipe when it opens the display, only to choose a visual, so GL is left out there too, and
// WebKit, whose pages are drawn without the GPU anyway, is told so before it looks for GL.
// Values set by the user still win.
void preferCairoWithoutGpu()
{
    std::error_code error;
    if (!std::filesystem::exists("/dev/dri", error)) {
        g_setenv("GSK_RENDERER", "cairo", FALSE);
        g_setenv("GDK_DEBUG", "gl-disable", FALSE);
        g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
    }
}
}

bool GtkDisplay::open()
{
    // Without a display server named, GTK is not even tried, so no thread of it starts.
    if (!nonEmpty("DISPLAY") && !nonEmpty("WAYLAND_DISPLAY")) {
        return false;
    }
    preferCairoWithoutGpu();
    if (!gtk_init_check()) {
        return false;
    }
    const auto signals = terminationSignals();
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    return true;
}

// The data folder is locked before the application registers on the bus, so that the instance
// that holds the lock is the one a later launch finds there. Only a launch that finds the lock
// taken looks for that instance; without a window to present it ends as a headless one does.
void GtkDisplay::run(const std::shared_ptr<UIApplication>& application)
{
    const auto lock = DataFolder::lockForThisProcess();
    if (lock == DataFolder::Lock::unavailable) {
        DisplayApplication(applicationId, G_APPLICATION_NON_UNIQUE, application).run();
        return;
    }
    const auto folderApplicationId = RunningInstance::applicationIdFor(applicationId, DataFolder::location());
    if (lock == DataFolder::Lock::held) {
        DisplayApplication(folderApplicationId, G_APPLICATION_DEFAULT_FLAGS, application).run();
        return;
    }
    if (!RunningInstance::presentWindow(folderApplicationId)) {
        Console::logError(DataFolder::alreadyRunningMessage());
        std::exit(EXIT_FAILURE);
    }
}
