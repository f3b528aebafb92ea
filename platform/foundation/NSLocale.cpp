#include "platform/foundation/NSLocale.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace {
constexpr std::string_view defaultLocaleIdentifier = "en_US";

// POSIX names a script by a modifier; ICU by a script subtag after the language.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> scriptOfModifier { {
    { "latin", "Latn" },
    { "cyrillic", "Cyrl" },
    { "devanagari", "Deva" },
    { "arabic", "Arab" },
} };

std::string_view environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

std::string withScript(std::string_view languageAndTerritory, std::string_view script)
{
    const auto separator = languageAndTerritory.find('_');
    std::string identifier(languageAndTerritory.substr(0, separator));
    identifier += '_';
    identifier += script;
    if (separator != std::string_view::npos) {
        identifier += languageAndTerritory.substr(separator);
    }
    return identifier;
}

std::string withModifier(std::string_view languageAndTerritory, std::string_view modifier)
{
    if (modifier.find('=') != std::string_view::npos) {
        return std::string(languageAndTerritory) + "@" + std::string(modifier);
    }
    for (const auto& [posixModifier, script] : scriptOfModifier) {
        if (modifier == posixModifier) {
            return withScript(languageAndTerritory, script);
        }
    }
    return std::string(languageAndTerritory);
}
}

std::string NSLocale::currentLocaleIdentifier()
{
    for (const char* name : { "LC_ALL", "LC_TIME", "LANG" }) {
        const auto value = environmentValue(name);
        if (!value.empty()) {
            return localeIdentifierFromPosix(value);
        }
    }
    return std::string(defaultLocaleIdentifier);
}

std::string NSLocale::localeIdentifierFromPosix(std::string_view posixValue)
{
    // language[_territory][.codeset][@modifier]
    const auto modifierStart = posixValue.find('@');
    const auto modifier = modifierStart == std::string_view::npos ? std::string_view() : posixValue.substr(modifierStart + 1);
    const auto languageAndTerritory = posixValue.substr(0, std::min(modifierStart, posixValue.find('.')));
    if (languageAndTerritory.empty() || languageAndTerritory == "C" || languageAndTerritory == "POSIX") {
        return std::string(defaultLocaleIdentifier);
    }
    return withModifier(languageAndTerritory, modifier);
}
