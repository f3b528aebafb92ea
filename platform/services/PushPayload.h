#pragma once

#include "platform/foundation/BoundedJSON.h"
#include "platform/foundation/NSDescription.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

// The bytes of one push message turned into a payload dictionary, or the reason it is refused.
// Everything past this point (copying, describing) may rely on the bounds below.
namespace PushPayload {

inline constexpr std::size_t maximumBytes = 1024 * 1024;
// Objects and arrays inside each other; the payload object itself is level 1.
inline constexpr std::size_t maximumDepth = BoundedJSON::maximumDepth;

struct Refusal {
    // "too large", "nested too deeply", "not JSON", "not a JSON object"
    std::string_view reason;
};

std::variant<NSDictionary, Refusal> parse(std::string_view bytes);

}
