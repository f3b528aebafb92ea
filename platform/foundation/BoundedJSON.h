#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <istream>
#include <string_view>
#include <variant>

// JSON text parsed with a bound on its nesting. Copying, describing or destroying a document
// recurses once per level, so a document from outside the program is bounded before it is built.
namespace BoundedJSON {

// Objects and arrays inside each other; the outermost value is level 1.
inline constexpr std::size_t maximumDepth = 64;

enum class Refusal { NestedTooDeeply, NumberOutOfRange, NotJSON, Abandoned };

// "nested too deeply", "a number out of range", "not JSON" or "abandoned".
std::string_view reason(Refusal refusal);

// Anything else the JSON library refuses (a syntax error, text that is not UTF-8) is NotJSON;
// the parse stops at the first level past the bound. abandoned, when given, is asked as each
// object or array opens; once it answers true the parse stops, so that a document nobody
// waits for any more costs no more time.
std::variant<nlohmann::json, Refusal> parse(
    std::string_view text, std::size_t depthBound = maximumDepth, const std::function<bool()>& abandoned = nullptr);
std::variant<nlohmann::json, Refusal> parse(std::istream& input, std::size_t depthBound = maximumDepth);

}
