// Bytes of a services file through the configuration reader: it either gives a configuration
// or refuses with its own error, never anything else.
#include "platform/services/ServicesConfiguration.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > ServicesConfiguration::maximumFileBytes) {
        return -1;
    }
    try {
        const auto configuration = ServicesConfiguration::fromText(std::string_view(reinterpret_cast<const char*>(data), size));
        if (configuration.broker.host.empty() || configuration.broker.port == 0) {
            std::abort();
        }
    } catch (const ServicesConfigurationError&) {
    }
    return 0;
}
