#include "platform/foundation/NSDescription.h"

#include <cstdio>

namespace {
std::string unicodeEscape(unsigned codePoint)
{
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
    if (index + 1 >= text.size() || static_cast<unsigned char>(text[index]) != 0xC2) {
        return false;
    }
    const auto next = static_cast<unsigned char>(text[index + 1]);
    return next >= 0x80 && next <= 0x9F;
}

bool needsQuotes(std::string_view text)
{
    if (text.empty()) {
        return true;
    }
    for (const char c : text) {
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

void appendIndentation(std::string& text, int depth)
{
    text.append(static_cast<std::size_t>(depth) * 4, ' ');
}

// Appends to one text, so that the cost grows with the size of the value and not with
// its size times its depth.
void appendDescription(std::string& text, const nlohmann::json& value, int depth)
{
    if (value.is_string()) {
        text += quotedIfNeeded(value.get_ref<const std::string&>());
    } else if (value.is_boolean()) {
        text += value.get<bool>() ? "1" : "0";
    } else if (value.is_null()) {
        text += "<null>";
    } else if (value.is_object()) {
        text += "{\n";
        for (const auto& [key, member] : value.items()) {
            appendIndentation(text, depth + 1);
            text += quotedIfNeeded(key);
            text += " = ";
            appendDescription(text, member, depth + 1);
            text += ";\n";
        }
        appendIndentation(text, depth);
        text += "}";
    } else if (value.is_array()) {
        text += "(\n";
        for (std::size_t index = 0; index < value.size(); ++index) {
            appendIndentation(text, depth + 1);
            appendDescription(text, value[index], depth + 1);
            text += index + 1 < value.size() ? ",\n" : "\n";
        }
        appendIndentation(text, depth);
        text += ")";
    } else {
        text += value.dump();
    }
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
        return escapedForConsole(withBackslashesEscaped(value.get_ref<const std::string&>()));
    }
    std::string text;
    appendDescription(text, value, 0);
    return text;
}
