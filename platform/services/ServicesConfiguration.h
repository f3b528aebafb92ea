#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The services configuration file (resources/services.json, or the file named by
// ASTRO_VANE_SERVICES_CONFIG):
//   {
//     "broker": {
//       "host": "127.0.0.1",                    required, non-empty string
//       "port": 1883,                           required, integer 1..65535
//       "topicPrefix": "astro-vane/devices/",   required, string without the MQTT wildcards + and #
//       "username": "...",                      optional string
//       "password": "...",                      optional string, only with a username; a secret: never printed
//       "tls": { "caFile": "/path/ca.pem" }     optional; TLS with this CA certificate file
//     },
//     "keepAliveSeconds": 60                    optional, integer 5..65535
//   }
// No string may contain the character NUL; the CA file must be a regular file.

// Thrown for a configuration that cannot be read or does not match the schema. The message
// names the offending field, never its value, so it cannot leak the password.
class ServicesConfigurationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BrokerConfiguration {
    std::string host;
    std::uint16_t port = 0;
    std::string topicPrefix;
    std::optional<std::string> username;
    std::optional<std::string> password;
    std::optional<std::filesystem::path> tlsCaFile;
};

struct ServicesConfiguration {
    static constexpr int defaultKeepAliveSeconds = 60;
    // A larger file, or anything but a regular file, is refused unread.
    static constexpr std::size_t maximumFileBytes = 64 * 1024;
    // The same for the CA file; a system's whole CA bundle is a few hundred KiB.
    static constexpr std::size_t maximumCaFileBytes = 4 * 1024 * 1024;

    BrokerConfiguration broker;
    int keepAliveSeconds = defaultKeepAliveSeconds;

    static ServicesConfiguration fromJson(const nlohmann::json& json);
    static ServicesConfiguration fromText(std::string_view text);
    // Also refuses a CA file that is not a regular file of at most maximumCaFileBytes.
    static ServicesConfiguration fromFile(const std::filesystem::path& path);
};
