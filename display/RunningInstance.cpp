#include "display/RunningInstance.h"

#include "display/GObjectRef.h"

#include <adwaita.h>

namespace {
// The bus answers at once; a wedged one must not hold up the launch for long.
constexpr int busCallTimeoutMilliseconds = 2000;
// Enough of the digest that two data folders never meet by chance.
constexpr std::size_t digestCharacters = 16;

bool hasOwnerOnBus(GDBusConnection* bus, const std::string& name)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
        busCallTimeoutMilliseconds, nullptr, &error);
    if (!reply) {
        g_error_free(error);
        return false;
    }
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}
}

std::string RunningInstance::applicationIdFor(const std::string& baseId, const std::filesystem::path& dataFolder)
{
    gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, dataFolder.c_str(), -1);
    // An id's part may not begin with a digit.
    std::string id = baseId + ".DataFolder" + std::string(digest, digestCharacters);
    g_free(digest);
    return id;
}

bool RunningInstance::presentWindow(const std::string& applicationId)
{
    GError* error = nullptr;
    const auto bus = GObjectRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus) {
        g_error_free(error);
        return false;
    }
    if (!hasOwnerOnBus(bus.get(), applicationId)) {
        return false;
    }
    // A launcher never becomes the primary instance itself: it only activates the one there.
    const auto launcher = GObjectRef<AdwApplication>::adopt(adw_application_new(applicationId.c_str(), G_APPLICATION_IS_LAUNCHER));
    return g_application_run(G_APPLICATION(launcher.get()), 0, nullptr) == 0;
}
