#include "platform/foundation/NSURL.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace {
bool isUnreservedInPath(unsigned char c)
{
    return std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
}

std::string percentEncodedPath(std::string_view path)
{
    std::string encoded;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreservedInPath(byte)) {
            encoded += c;
        } else {
            char escape[4];
            // Each byte becomes two uppercase hex digits, so a space becomes %20.
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            encoded += escape;
        }
    }
    return encoded;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

std::string percentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        // Only a '%' followed by two hex digits is decoded, so "%20" gives a space; a stray or
        // cut-short '%', such as a trailing "%2", is copied as it is.
        if (text[index] == '%' && index + 2 < text.size() && hexValue(text[index + 1]) >= 0 && hexValue(text[index + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(text[index + 1]) * 16 + hexValue(text[index + 2]));
            index += 2;
        } else {
            decoded += text[index];
        }
    }
    return decoded;
}

constexpr std::string_view fileScheme = "file://";
}

NSURL::NSURL(std::string absoluteString)
    : absoluteString_(std::move(absoluteString))
{
}

NSURL NSURL::fileURLWithPath(std::string_view path)
{
    const auto absolute = std::filesystem::absolute(std::filesystem::path(path)).lexically_normal();
    return NSURL(std::string(fileScheme) + percentEncodedPath(absolute.string()));
}

bool NSURL::isFileURL() const
{
    return absoluteString_.starts_with(fileScheme);
}

std::string NSURL::path() const
{
    if (!isFileURL()) {
        // Any other scheme gives an empty path.
        return {};
    }
    return percentDecoded(std::string_view(absoluteString_).substr(fileScheme.size()));
}
