#include "display/DisplayApplication.h"

#include "display/WebViewPool.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"

#include <glib-unix.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <unistd.h>
#include <utility>

namespace {
constexpr auto runLoopTurnDuration = std::chrono::milliseconds(10);
// The display's resources (style.css) keep their place whichever id the data folder gives.
constexpr const char* resourceBasePath = "/org/astrovane/AstroVane";

// GLib watches SIGINT, SIGTERM and SIGHUP itself; SIGQUIT reaches the loop through this pipe.
int quitPipe[2] = {-1, -1};

void writeQuit(int)
{
    const char byte = 'q';
    [[maybe_unused]] const auto written = write(quitPipe[1], &byte, 1);
}
}

DisplayApplication::DisplayApplication(const std::string& applicationId, GApplicationFlags flags, std::shared_ptr<UIApplication> application)
    : application_(std::move(application))
    , gtkApplication_(GObjectRef<AdwApplication>::adopt(adw_application_new(applicationId.c_str(), flags)))
{
    g_application_set_resource_base_path(G_APPLICATION(gtkApplication_.get()), resourceBasePath);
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
    addQuitAndCloseKeys();
    window_->present();
    WebViewPool::shared().warmUpAfterFirstFrame(GTK_WIDGET(window_->gtkWindow()));
}

// Ctrl+Q and Ctrl+W close the window, as its close button does, which ends the application.
void DisplayApplication::addQuitAndCloseKeys()
{
    auto* application = gtkApplication_.get();
    const auto quit = GObjectRef<GSimpleAction>::adopt(g_simple_action_new("quit", nullptr));
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(quit.get()));
    quitActivated_.emplace(quit.get(), "activate", [this] { gtk_window_close(window_->gtkWindow()); });
    const char* const quitKeys[] = {"<Control>q", nullptr};
    const char* const closeKeys[] = {"<Control>w", nullptr};
    gtk_application_set_accels_for_action(GTK_APPLICATION(application), "app.quit", quitKeys);
    gtk_application_set_accels_for_action(GTK_APPLICATION(application), "window.close", closeKeys);
}

// Called on whichever thread posted to the run loop.
void DisplayApplication::scheduleRunLoop(int priority)
{
    if (runLoopScheduled_.exchange(true)) {
        return;
    }
    g_idle_add_full(
        priority,
        [](gpointer self) -> gboolean {
            static_cast<DisplayApplication*>(self)->runLoopTurn();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void DisplayApplication::runLoopTurn()
{
    runLoopScheduled_ = false;
    if (terminated_) {
        return;
    }
    // A turn is short, and what it leaves waits for input and drawing, so that a backlog
    // never holds up a signal or the close button.
    auto& loop = NSRunLoop::mainRunLoop();
    if (loop.runPendingFor(runLoopTurnDuration) > 0 && window_) {
        window_->modelChanged();
    }
    if (loop.hasPending()) {
        scheduleRunLoop(G_PRIORITY_DEFAULT_IDLE);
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
    // Ahead of whatever waits on the run loop: what is left there never runs.
    application_->terminate();
    g_application_quit(G_APPLICATION(gtkApplication_.get()));
}
