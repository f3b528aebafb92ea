#include "display/GtkDisplay.h"

#include "display/DisplayApplication.h"

#include <gtk/gtk.h>

#include <cstdlib>

namespace {
[[maybe_unused]] const bool installed = (UIDisplay::install(std::make_unique<GtkDisplay>()), true);

bool nonEmpty(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}
}

bool GtkDisplay::open()
{
    // Without a display server named, GTK is not even tried, so no thread of it starts.
    if (!nonEmpty("DISPLAY") && !nonEmpty("WAYLAND_DISPLAY")) {
        return false;
    }
    return gtk_init_check();
}

void GtkDisplay::run(const std::shared_ptr<UIApplication>& application)
{
    DisplayApplication(applicationId, application).run();
}
