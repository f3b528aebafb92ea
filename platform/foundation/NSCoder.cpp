/*
 * Holds a JSON value and reads strings from it only when it is an object.
 */
#include "platform/foundation/NSCoder.h"

NSCoder::NSCoder(nlohmann::json values)
    : values_(std::move(values))
{
}

bool NSCoder::canDecode() const
{
    return values_.is_object();
}

std::optional<std::string> NSCoder::decodeString(std::string_view key) const
{
    if (!canDecode()) {
        return std::nullopt;
    }
    const auto found = values_.find(key);
    // A missing key and a non-string value both give none.
    if (found == values_.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}
