/*
 * Renders JSON values as property-list style text, and counts the length of that text without
 * building it. appendDescription walks the value recursively into one of two outputs that share
 * append, appendIndentation and full: DescriptionText collects the text and is never full, while
 * DescriptionLength only adds up sizes and turns full once its count passes the limit. A string's
 * own backslashes are doubled before escapedForConsole replaces control bytes, so the escapes it
 * adds stay single.
 */
#include "platform/foundation/NSDescription.h"

#include <cstdio>

namespace {
std::string unicodeEscape(unsigned codePoint)
{
    // Every caller passes a byte, so the widest result is \U00ff: six characters plus the
    // terminator fit in eight.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\U%04x", codePoint);
    return buffer;
}

std::string asciiControlEscape(unsigned char byte)
{
    switch (byte) {
    case '\n':
        return "\\n";
    case '\t':
        return "\\t";
    case '\r':
        return "\\r";
    default:
        return unicodeEscape(byte);
    }
}

bool isC1Lead(std::string_view text, std::size_t index)
{
    // Matches only the two-byte UTF-8 forms of U+0080 to U+009F, whose lead is 0xC2 and whose
    // second byte is 0x80 to 0x9F; the second byte must be present.
    if (index + 1 >= text.size() || static_cast<unsigned char>(text[index]) != 0xC2) {
        return false;
    }
    const auto next = static_cast<unsigned char>(text[index + 1]);
    return next >= 0x80 && next <= 0x9F;
}

bool needsQuotes(std::string_view text)
{
    // An empty string is quoted, so it still shows as "" rather than as nothing.
    if (text.empty()) {
        return true;
    }
    for (const char c : text) {
        // Only letters, digits, underscore and dollar may stay bare: "abc_1" is left as it is,
        // while "a b" or "a-b" gets quotes.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
        if (!plain) {
            return true;
        }
    }
    return false;
}

// A backslash of the text itself is doubled, so that it never reads as the start of an escape.
std::string withBackslashesEscaped(std::string_view text, bool quotesToo = false)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '\\' || (quotesToo && c == '"')) {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::string quotedIfNeeded(std::string_view text)
{
    if (!needsQuotes(text)) {
        return std::string(text);
    }
    return "\"" + escapedForConsole(withBackslashesEscaped(text, true)) + "\"";
}

// Where a description goes: into a text, or only counted, up to a limit past which it stops.
class DescriptionText {
public:
    void append(std::string_view part) { text_ += part; }
    void appendIndentation(int depth) { text_.append(static_cast<std::size_t>(depth) * 4, ' '); }
    bool full() const { return false; }
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

class DescriptionLength {
public:
    explicit DescriptionLength(std::size_t limit)
        : limit_(limit)
    {
    }
    void append(std::string_view part) { length_ += part.size(); }
    void appendIndentation(int depth) { length_ += static_cast<std::size_t>(depth) * 4; }
    bool full() const { return length_ > limit_; }
    std::size_t length() const { return length_; }

private:
    std::size_t limit_;
    std::size_t length_ = 0;
};

// Appends to one output, so that the cost grows with the size of the value and not with
// its size times its depth; a full output ends it early.
template <class Output>
void appendDescription(Output& output, const nlohmann::json& value, int depth)
{
    if (value.is_string()) {
        output.append(quotedIfNeeded(value.get_ref<const std::string&>()));
    } else if (value.is_boolean()) {
        // Booleans print as 1 and 0, null as <null>, and numbers go through dump() at the end of
        // the chain.
        output.append(value.get<bool>() ? "1" : "0");
    } else if (value.is_null()) {
        output.append("<null>");
    } else if (value.is_object()) {
        output.append("{\n");
        for (const auto& [key, member] : value.items()) {
            // This check comes before each member, so a counting output stops adding members once
            // it is past the limit and leaves the description unclosed; only its length matters
            // then.
            if (output.full()) {
                return;
            }
            output.appendIndentation(depth + 1);
            output.append(quotedIfNeeded(key));
            output.append(" = ");
            appendDescription(output, member, depth + 1);
            output.append(";\n");
        }
        output.appendIndentation(depth);
        output.append("}");
    } else if (value.is_array()) {
        output.append("(\n");
        for (std::size_t index = 0; index < value.size(); ++index) {
            if (output.full()) {
                return;
            }
            output.appendIndentation(depth + 1);
            appendDescription(output, value[index], depth + 1);
            // Every element but the last gets a comma before its line break, so [1,2] gives a "("
            // line, then "    1," and "    2", then ")".
            output.append(index + 1 < value.size() ? ",\n" : "\n");
        }
        output.appendIndentation(depth);
        output.append(")");
    } else {
        output.append(value.dump());
    }
}

std::string describedString(const std::string& text)
{
    return escapedForConsole(withBackslashesEscaped(text));
}
}

std::string escapedForConsole(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if (byte < 0x20 || byte == 0x7F) {
            escaped += asciiControlEscape(byte);
        } else if (isC1Lead(text, index)) {
            escaped += unicodeEscape(static_cast<unsigned char>(text[++index]));
        } else {
            escaped += static_cast<char>(byte);
        }
    }
    return escaped;
}

std::string describeValue(const nlohmann::json& value)
{
    if (value.is_string()) {
        // A top-level string is only escaped, never quoted; inside a dictionary or array it would
        // be quoted where needed.
        return describedString(value.get_ref<const std::string&>());
    }
    DescriptionText text;
    appendDescription(text, value, 0);
    return text.take();
}

std::optional<std::size_t> describedLength(const nlohmann::json& value, std::size_t limit)
{
    if (value.is_string()) {
        const auto length = describedString(value.get_ref<const std::string&>()).size();
        // To be measured, a string's description is built whole, and its length is compared with
        // the limit inclusively, as full() is for the other values.
        return length <= limit ? std::optional(length) : std::nullopt;
    }
    DescriptionLength length(limit);
    appendDescription(length, value, 0);
    return length.full() ? std::nullopt : std::optional(length.length());
}
