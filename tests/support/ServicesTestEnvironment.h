#pragma once

#include "support/MosquittoBroker.h"
#include "support/TemporaryDirectory.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A services setup of its own for one test: writes the services configuration into a
// temporary folder, points ASTRO_VANE_SERVICES_CONFIG at it and XDG_DATA_HOME at a data
// folder beside it, and resets the services (AppServices::resetForTesting) so that the next
// configure reads them. The destructor resets the services again and restores both variables.
class ServicesTestEnvironment {
public:
    static constexpr std::string_view topicPrefix = "astro-vane/devices/";

    explicit ServicesTestEnvironment(const nlohmann::json& configuration);
    // A configuration for this broker, with topicPrefix.
    explicit ServicesTestEnvironment(const MosquittoBroker& broker);
    ~ServicesTestEnvironment();

    ServicesTestEnvironment(const ServicesTestEnvironment&) = delete;
    ServicesTestEnvironment& operator=(const ServicesTestEnvironment&) = delete;

    // { "broker": { "host": host, "port": port, "topicPrefix": topicPrefix } }
    static nlohmann::json configurationFor(const std::string& host, std::uint16_t port);

    const std::filesystem::path& configurationFile() const { return configurationFile_; }
    // Replaces the configuration file with this text, valid or not.
    void writeConfigurationText(std::string_view text) const;
    // Where the services keep their files: $XDG_DATA_HOME/astro-vane.
    std::filesystem::path dataFolder() const;

    // The topic of this installation's push messages; needs configure to have made the token.
    static std::string deviceTopic();

private:
    TemporaryDirectory directory_;
    std::filesystem::path configurationFile_;
    std::optional<std::string> previousConfiguration_;
    std::optional<std::string> previousDataHome_;
};
