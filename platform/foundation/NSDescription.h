#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A payload dictionary as it arrives from push messaging: a JSON object.
using NSDictionary = nlohmann::json;

// The textual description of a value in the platform's property-list style:
// a string prints as itself, a dictionary as { key = value; } with sorted keys.
// Control characters are always escaped, so a description cannot drive a terminal, and a
// backslash of the text is doubled, so that no text reads like such an escape. The cost is
// linear in the size of the value; its recursion follows the nesting, so values from outside
// come bounded in depth (push payloads by PushPayload::parse).
std::string describeValue(const nlohmann::json& value);

// The length of describeValue(value), or none when it would pass the limit. Nothing is built
// and the count stops at the limit, so a value that would describe to far more costs little.
std::optional<std::size_t> describedLength(const nlohmann::json& value, std::size_t limit);

// Text with C0 and C1 control characters and DEL replaced by escapes (\n, \t, \U001b ...).
std::string escapedForConsole(std::string_view text);
