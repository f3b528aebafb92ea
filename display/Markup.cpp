/*
 * Escapes text with GLib and copies the result out before GLib's buffer is freed.
 */
#include "display/Markup.h"

#include <glib.h>

#include <memory>

std::string escapedMarkup(std::string_view text)
{
    const std::unique_ptr<gchar, decltype(&g_free)> escaped(g_markup_escape_text(text.data(), static_cast<gssize>(text.size())), g_free);
    return escaped.get();
}
