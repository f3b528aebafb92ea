#include "display/DisplayApplication.h"

#include "display/WebViewPool.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"

#include <glib-unix.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>
#include <utility>

namespace {
// GLib watches SIGINT, SIGTERM and SIGHUP itself; SIGQUIT reaches the loop through this pipe.
int quitPipe[2] = {-1, -1};

void writeQuit(int)
{
    const char byte = 'q';
    [[maybe_unused]] const auto written = write(quitPipe[1], &byte, 1);
}
}

DisplayApplication::DisplayApplication(const char* applicationId, std::shared_ptr<UIApplication> application)
    : application_(std::move(application))
    , gtkApplication_(GObjectRef<AdwApplication>::adopt(adw_application_new(applicationId, G_APPLICATION_NON_UNIQUE)))
{
    activated_.emplace(gtkApplication_.get(), "activate", [this] { activate(); });
}

DisplayApplication::~DisplayApplication()
{
    NSRunLoop::mainRunLoop().setWakeup(nullptr);
    for (const auto source : signalSources_) {
        g_source_remove(source);
    }
    closeRequested_.reset();
    window_.reset();
}

void DisplayApplication::run()
{
    std::signal(SIGPIPE, SIG_IGN);
    watchTerminationSignals();
    NSRunLoop::mainRunLoop().setWakeup([this] { scheduleRunLoop(); });
    scheduleRunLoop();
    g_application_run(G_APPLICATION(gtkApplication_.get()), 0, nullptr);
}

void DisplayApplication::activate()
{
    if (window_) {
        window_->present();
        return;
    }
    // The window is held for the whole run, as the model's own is.
    g_application_hold(G_APPLICATION(gtkApplication_.get()));
    application_->launchWithOptions(std::nullopt);
    // Shown after the launch handler, so the first screen finds the services configured.
    const auto delegate = application_->delegate();
    const auto window = delegate ? delegate->window() : nullptr;
    if (window) {
        window->makeKeyAndVisible();
    }
    window_ = std::make_unique<UIWindowGtk>(gtkApplication_.get(), window);
    closeRequested_.emplace(window_->gtkWindow(), "close-request", [this] {
        terminate();
        return true;
    });
    window_->present();
    WebViewPool::shared().warmUpAfterFirstFrame(GTK_WIDGET(window_->gtkWindow()));
}

// Called on whichever thread posted to the run loop.
void DisplayApplication::scheduleRunLoop()
{
    if (runLoopScheduled_.exchange(true)) {
        return;
    }
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer self) -> gboolean {
            static_cast<DisplayApplication*>(self)->runLoopTurn();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void DisplayApplication::runLoopTurn()
{
    runLoopScheduled_ = false;
    if (NSRunLoop::mainRunLoop().runPending() > 0 && window_) {
        window_->modelChanged();
    }
}

void DisplayApplication::watchTerminationSignals()
{
    const auto onSignal = [](gpointer self) -> gboolean {
        static_cast<DisplayApplication*>(self)->terminationSignal();
        return G_SOURCE_CONTINUE;
    };
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        signalSources_.push_back(g_unix_signal_add(signal, onSignal, this));
    }
    GError* error = nullptr;
    if (!g_unix_open_pipe(quitPipe, FD_CLOEXEC, &error)) {
        Console::logError(std::string("SIGQUIT is not watched: ") + error->message);
        g_error_free(error);
        return;
    }
    g_unix_set_fd_nonblocking(quitPipe[1], TRUE, nullptr);
    struct sigaction action {};
    action.sa_handler = writeQuit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGQUIT, &action, nullptr);
    signalSources_.push_back(g_unix_fd_add(
        quitPipe[0], G_IO_IN,
        [](gint fd, GIOCondition, gpointer self) -> gboolean {
            char byte = 0;
            if (read(fd, &byte, 1) == 1) {
                static_cast<DisplayApplication*>(self)->terminationSignal();
            }
            return G_SOURCE_CONTINUE;
        },
        this));
}

// The first signal ends the application on its loop. Its watches go, so the signals take their
// default action again: a second one, should the end hang, ends the process at once.
void DisplayApplication::terminationSignal()
{
    for (const auto source : std::exchange(signalSources_, {})) {
        g_source_remove(source);
    }
    std::signal(SIGQUIT, SIG_DFL);
    terminate();
}

void DisplayApplication::terminate()
{
    if (terminated_) {
        return;
    }
    terminated_ = true;
    NSRunLoop::mainRunLoop().runPending();
    application_->terminate();
    g_application_quit(G_APPLICATION(gtkApplication_.get()));
}
