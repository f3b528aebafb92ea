#include "platform/services/PushPayload.h"

std::variant<NSDictionary, PushPayload::Refusal> PushPayload::parse(std::string_view bytes)
{
    if (bytes.size() > maximumBytes) {
        return Refusal {"too large"};
    }
    auto parsed = BoundedJSON::parse(bytes, maximumDepth);
    if (const auto* refusal = std::get_if<BoundedJSON::Refusal>(&parsed)) {
        return Refusal {BoundedJSON::reason(*refusal)};
    }
    auto& payload = std::get<NSDictionary>(parsed);
    if (!payload.is_object()) {
        return Refusal {"not a JSON object"};
    }
    return std::move(payload);
}
