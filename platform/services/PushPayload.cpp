/*
 * Turns the bytes of one push message into a payload dictionary or a Refusal, with the cheapest
 * test first: raw size before any parsing, depth and abandonment during the bounded parse, then
 * that the top level is an object, and last the printed description against a bound that grows
 * with the message.
 */
#include "platform/services/PushPayload.h"

#include <algorithm>

namespace {
constexpr std::size_t descriptionBytesPerMessageByte = 16;
constexpr std::size_t descriptionBytesForAnyMessage = 64 * 1024;
}

std::variant<NSDictionary, PushPayload::Refusal> PushPayload::parse(std::string_view bytes, const std::function<bool()>& abandoned)
{
    if (bytes.size() > maximumBytes) {
        return Refusal {"too large"};
    }
    auto parsed = BoundedJSON::parse(bytes, maximumDepth, abandoned);
    if (const auto* refusal = std::get_if<BoundedJSON::Refusal>(&parsed)) {
        return Refusal {BoundedJSON::reason(*refusal)};
    }
    auto& payload = std::get<NSDictionary>(parsed);
    if (!payload.is_object()) {
        return Refusal {"not a JSON object"};
    }
    if (!describedLength(payload, maximumDescriptionBytes(bytes.size()))) {
        return Refusal {"too large to print"};
    }
    return std::move(payload);
}

// For example, 1000 bytes give max(65536, 16000) = 65536, and 10000 bytes give 160000.
std::size_t PushPayload::maximumDescriptionBytes(std::size_t messageBytes)
{
    return std::max(descriptionBytesForAnyMessage, descriptionBytesPerMessageByte * messageBytes);
}
