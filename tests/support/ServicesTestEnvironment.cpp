/*
 * Gives one test its own services setup. It writes a JSON configuration into a temporary
 * directory, points ASTRO_VANE_SERVICES_CONFIG at it and XDG_DATA_HOME at a data folder beside it,
 * and resets AppServices. The destructor resets AppServices again before restoring both variables
 * to their earlier values, or unsetting them. Child processes started while the object lives
 * inherit the variables.
 */
#include "support/ServicesTestEnvironment.h"

#include "platform/services/AppServices.h"
#include "platform/services/InstanceIdentity.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {
constexpr const char* configurationVariable = "ASTRO_VANE_SERVICES_CONFIG";
constexpr const char* dataHomeVariable = "XDG_DATA_HOME";

std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restoreEnvironmentValue(const char* name, const std::optional<std::string>& value)
{
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}
}

ServicesTestEnvironment::ServicesTestEnvironment(const nlohmann::json& configuration)
    : configurationFile_(directory_.path() / "services.json")
    , previousConfiguration_(environmentValue(configurationVariable))
    , previousDataHome_(environmentValue(dataHomeVariable))
{
    writeConfigurationText(configuration.dump());
    ::setenv(configurationVariable, configurationFile_.c_str(), 1);
    ::setenv(dataHomeVariable, (directory_.path() / "data").c_str(), 1);
    // The reset follows the variable changes, so the next configuration reads the new file and
    // data folder.
    AppServices::resetForTesting();
}

ServicesTestEnvironment::ServicesTestEnvironment(const MosquittoBroker& broker)
    : ServicesTestEnvironment(configurationFor(broker.host(), broker.port()))
{
}

ServicesTestEnvironment::~ServicesTestEnvironment()
{
    // Resets before restoring the variables, so nothing configured for this test outlives it.
    AppServices::resetForTesting();
    restoreEnvironmentValue(configurationVariable, previousConfiguration_);
    restoreEnvironmentValue(dataHomeVariable, previousDataHome_);
}

void ServicesTestEnvironment::writeConfigurationText(std::string_view text) const
{
    std::ofstream file(configurationFile_, std::ios::trunc);
    file << text;
    // The write is only checked at the flush, so that is where a failure surfaces.
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + configurationFile_.string());
    }
}

nlohmann::json ServicesTestEnvironment::configurationFor(const std::string& host, std::uint16_t port)
{
    return {{"broker", {{"host", host}, {"port", port}, {"topicPrefix", topicPrefix}}}};
}

std::filesystem::path ServicesTestEnvironment::dataFolder() const
{
    // The application's folder under the XDG_DATA_HOME set by the constructor.
    return directory_.path() / "data" / "astro-vane";
}

std::string ServicesTestEnvironment::deviceTopic()
{
    // Throws when no token exists yet, rather than returning the bare prefix.
    const auto token = InstanceIdentity::instanceID().token();
    if (!token) {
        throw std::logic_error("no instance token: call AppServices::configure() first");
    }
    return std::string(topicPrefix) + *token;
}
