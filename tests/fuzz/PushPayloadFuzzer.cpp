// Bytes of a push message, as the broker hands them over, through the payload check to the
// lines the application prints for it. What is accepted must describe within its bound, and
// the length counted beforehand must be the description's own.
#include "platform/foundation/NSDescription.h"
#include "platform/services/PushPayload.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto parsed = PushPayload::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (const auto* payload = std::get_if<NSDictionary>(&parsed)) {
        if (const auto messageId = payload->find("gcm.message_id"); messageId != payload->end()) {
            describeValue(*messageId);
        }
        const auto description = describeValue(*payload);
        if (description.size() > PushPayload::maximumDescriptionBytes(size)
            || describedLength(*payload, description.size()) != description.size()) {
            std::abort();
        }
    }
    return 0;
}
