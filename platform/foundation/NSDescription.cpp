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

std::string quotedIfNeeded(std::string_view text)
{
    if (!needsQuotes(text)) {
        return std::string(text);
    }
    std::string quoted;
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return "\"" + escapedForConsole(quoted) + "\"";
}

std::string indentation(int depth)
{
    return std::string(static_cast<std::size_t>(depth) * 4, ' ');
}

std::string describeNested(const nlohmann::json& value, int depth)
{
    if (value.is_string()) {
        return quotedIfNeeded(value.get_ref<const std::string&>());
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "1" : "0";
    }
    if (value.is_null()) {
        return "<null>";
    }
    if (value.is_object()) {
        std::string text = "{\n";
        for (const auto& [key, member] : value.items()) {
            text += indentation(depth + 1) + quotedIfNeeded(key) + " = " + describeNested(member, depth + 1) + ";\n";
        }
        return text + indentation(depth) + "}";
    }
    if (value.is_array()) {
        std::string text = "(\n";
        for (std::size_t index = 0; index < value.size(); ++index) {
            text += indentation(depth + 1) + describeNested(value[index], depth + 1);
            text += index + 1 < value.size() ? ",\n" : "\n";
        }
        return text + indentation(depth) + ")";
    }
    return value.dump();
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
        return escapedForConsole(value.get_ref<const std::string&>());
    }
    return describeNested(value, 0);
}
