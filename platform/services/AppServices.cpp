/*
 * Holds the process-wide services state behind one mutex and runs launch setup once. configure
 * takes the data folder lock and reads the configuration from the file named in the environment or
 * from the bundle. Only when that succeeds does it load the instance token and activate
 * authentication. The accessors return copies under the lock, and resetForTesting undoes each step
 * so that configure can run again.
 */
#include "platform/services/AppServices.h"

#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDescription.h"
#include "platform/services/Authentication.h"
#include "platform/services/DataFolder.h"
#include "platform/services/InstanceIdentity.h"
#include "platform/services/PushMessaging.h"

#include <cstdlib>
#include <mutex>

namespace {
constexpr const char* configurationVariable = "ASTRO_VANE_SERVICES_CONFIG";

struct ServicesState {
    std::mutex mutex;
    bool configureCalled = false;
    std::optional<ServicesConfiguration> configuration;
};

ServicesState& state()
{
    static ServicesState state;
    return state;
}

std::filesystem::path configurationPath()
{
    // An empty variable counts as unset and falls through to the bundle.
    if (const char* path = std::getenv(configurationVariable); path != nullptr && *path != '\0') {
        return path;
    }
    if (auto path = NSBundle::mainBundle()->pathForResourceOfType("services", "json")) {
        return *path;
    }
    throw ServicesConfigurationError("services.json is not in the application bundle");
}

std::optional<ServicesConfiguration> readConfiguration()
{
    try {
        return ServicesConfiguration::fromFile(configurationPath());
    } catch (const ServicesConfigurationError& error) {
        Console::logError(escapedForConsole(std::string("Astro Vane services are not configured: ") + error.what()));
        return std::nullopt;
    }
}
}

void AppServices::configure()
{
    auto& services = state();
    std::unique_lock lock(services.mutex);
    // The call is marked before anything else, so a configure that fails or exits is not repeated
    // until resetForTesting.
    if (std::exchange(services.configureCalled, true)) {
        return;
    }
    // Before any kept file is read: a second instance on the folder would share the identity.
    // A display that can raise the first instance's window has asked already.
    if (DataFolder::lockForThisProcess() == DataFolder::Lock::heldByAnotherInstance) {
        // Unlocked before logging and exiting, so the mutex is not held while the process shuts
        // down.
        lock.unlock();
        Console::logError(DataFolder::alreadyRunningMessage());
        std::exit(EXIT_FAILURE);
    }
    services.configuration = readConfiguration();
    if (!services.configuration) {
        return;
    }
    InstanceIdentity::instanceID().loadToken();
    Authentication::activate();
}

bool AppServices::isConfigured()
{
    auto& services = state();
    std::lock_guard lock(services.mutex);
    return services.configuration.has_value();
}

std::optional<ServicesConfiguration> AppServices::configuration()
{
    auto& services = state();
    std::lock_guard lock(services.mutex);
    return services.configuration;
}

void AppServices::resetForTesting()
{
    // Before taking the lock: connecting reads the configuration under the messaging lock.
    PushMessaging::messaging().disconnect();
    auto& services = state();
    std::lock_guard lock(services.mutex);
    services.configureCalled = false;
    services.configuration.reset();
    InstanceIdentity::instanceID().reset();
    Authentication::deactivate();
    DataFolder::unlockForTesting();
}
