#pragma once

#include "platform/services/ServicesConfiguration.h"

#include <optional>

// The one entry point at launch: reads the services configuration and brings up the
// instance identity and authentication. Push messaging connects on request.
class AppServices {
public:
    // Reads services.json from the main bundle, or the file named by ASTRO_VANE_SERVICES_CONFIG.
    // A missing or invalid file leaves the services unconfigured, with one line on stderr.
    // Only the first call does anything.
    static void configure();
    static bool isConfigured();

    // The configuration read by configure, if it succeeded.
    static std::optional<ServicesConfiguration> configuration();

    // Drops the configuration, the identity, the signed-in client and any push session,
    // so that the next configure starts afresh.
    static void resetForTesting();
};
