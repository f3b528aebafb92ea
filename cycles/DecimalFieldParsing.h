#pragma once

#include "platform/foundation/NSObject.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

// Reads a field's text as a signed decimal integer: an optional leading '+' or '-', then one or
// more ASCII digits 0-9 (leading zeros allowed), within the signed 64-bit range. Anything else,
// blanks and non-ASCII digits included, gives no value.
//
// Taken code unit by code unit. Only ASCII characters are ever accepted, and UTF-8 writes every
// other character with bytes above 0x7F only, so the UTF-8 text of a field gives the same answer
// as its UTF-16 code units.
template <class CodeUnit>
std::optional<NSInteger> parseDecimalInteger(std::basic_string_view<CodeUnit> text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == CodeUnit('+') || text.front() == CodeUnit('-'))) {
        negative = text.front() == CodeUnit('-');
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // The magnitude of the smallest value is one more than that of the largest.
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<NSInteger>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (const CodeUnit unit : text) {
        if (unit < CodeUnit('0') || unit > CodeUnit('9')) {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(unit - CodeUnit('0'));
        if (magnitude > (limit - digit) / 10) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) {
        return static_cast<NSInteger>(magnitude);
    }
    // Negated in unsigned arithmetic, so that the smallest value does not overflow.
    return static_cast<NSInteger>(~magnitude + 1);
}

inline std::optional<NSInteger> parseDecimalInteger(std::string_view text)
{
    return parseDecimalInteger<char>(text);
}
