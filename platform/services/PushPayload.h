#pragma once

#include "platform/foundation/BoundedJSON.h"
#include "platform/foundation/NSDescription.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

// The bytes of one push message turned into a payload dictionary, or the reason it is refused.
// Everything past this point (copying, describing) may rely on the bounds below.
namespace PushPayload {

inline constexpr std::size_t maximumBytes = 1024 * 1024;
// Objects and arrays inside each other; the payload object itself is level 1.
inline constexpr std::size_t maximumDepth = BoundedJSON::maximumDepth;

// What the printed description of a message of this many bytes may come to: a multiple of
// its size, with room for the indentation of small ones. Deep nesting of short items
// describes to over a hundred times the size and is refused.
std::size_t maximumDescriptionBytes(std::size_t messageBytes);

struct Refusal {
    // "too large", "nested too deeply", "a number out of range", "not JSON", "not a JSON object",
    // "too large to print", "abandoned"
    std::string_view reason;
};

// abandoned, when given, is asked as each object or array opens; once it answers true the
// parse stops, so that a message nobody waits for any more costs no more time.
std::variant<NSDictionary, Refusal> parse(std::string_view bytes, const std::function<bool()>& abandoned = nullptr);

}
