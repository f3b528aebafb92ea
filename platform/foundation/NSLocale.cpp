/*
 * Turns the POSIX locale environment into an ICU locale identifier and checks that ICU can use it.
 * localeIdentifierFromPosix strips the codeset and maps the modifier, either to a script subtag or
 * kept as an ICU keyword. currentLocaleIdentifier then passes the result through usableOrRoot,
 * which asks icuCanUseRemembered; if ICU refuses it, usableOrRoot logs through reportRootFallback
 * and returns the root locale. Each of these helpers keeps its own mutex-guarded static memory of
 * the last identifier it saw.
 */
#include "platform/foundation/NSLocale.h"

#include "platform/foundation/Console.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>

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
    // The script goes right after the language: "sr_RS" with Latn gives "sr_Latn_RS", and "sr"
    // alone gives "sr_Latn".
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
    // A modifier containing '=' is an ICU keyword and is kept whole, as in
    // "ja_JP@calendar=japanese"; a modifier not in the table, such as "euro", is dropped.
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

// ICU refuses names longer than its buffers: the locale comes out bogus, or without date formats.
bool icuCanUse(const std::string& identifier)
{
    const icu::Locale locale = icu::Locale::createFromName(identifier.c_str());
    if (locale.isBogus()) {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(locale, status));
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kFull, icu::DateFormat::kFull, locale));
    // The calendar's status must succeed and both objects must come out; the date format is
    // requested in full style for both date and time.
    return U_SUCCESS(status) && calendar && format;
}

// Said once for each locale that is replaced, however many calendars and formatters ask for it.
void reportRootFallback(const std::string& identifier)
{
    constexpr std::size_t shownLength = 40;
    static std::mutex mutex;
    static std::string lastReported;
    const std::lock_guard lock(mutex);
    // Only the last reported identifier is remembered, so a repeat of it stays silent, while a
    // different identifier in between makes it report again.
    if (identifier == lastReported) {
        return;
    }
    lastReported = identifier;
    // An identifier longer than 40 characters is cut to its first 40 plus "...".
    const auto shown = identifier.size() > shownLength ? identifier.substr(0, shownLength) + "..." : identifier;
    Console::logError("ICU cannot make a calendar and date formats for the locale \"" + shown + "\"; ICU's root locale is used instead");
}

// Making ICU's calendar and formats to try a locale costs as much as the real ones, so each
// value is tried once, not by every calendar and formatter that asks.
bool icuCanUseRemembered(const std::string& identifier)
{
    static std::mutex mutex;
    static std::string lastTried;
    static bool lastUsable = false;
    const std::lock_guard lock(mutex);
    // Holds a single remembered result: the same identifier asked for again reuses it, and any
    // other identifier makes the ICU objects anew and replaces it.
    if (identifier != lastTried) {
        lastUsable = icuCanUse(identifier);
        lastTried = identifier;
    }
    return lastUsable;
}

std::string usableOrRoot(std::string identifier)
{
    if (icuCanUseRemembered(identifier)) {
        return identifier;
    }
    reportRootFallback(identifier);
    return std::string(NSLocale::rootLocaleIdentifier);
}
}

std::string NSLocale::currentLocaleIdentifier()
{
    for (const char* name : { "LC_ALL", "LC_TIME", "LANG" }) {
        const auto value = environmentValue(name);
        if (!value.empty()) {
            return usableOrRoot(localeIdentifierFromPosix(value));
        }
    }
    // With none of the variables set, en_US is returned without asking ICU.
    return std::string(defaultLocaleIdentifier);
}

std::string NSLocale::localeIdentifierFromPosix(std::string_view posixValue)
{
    // language[_territory][.codeset][@modifier]
    const auto modifierStart = posixValue.find('@');
    const auto modifier = modifierStart == std::string_view::npos ? std::string_view() : posixValue.substr(modifierStart + 1);
    // The language part ends at whichever comes first of '@' and '.': "de_DE.UTF-8@euro" gives
    // "de_DE", with the modifier "euro".
    const auto languageAndTerritory = posixValue.substr(0, std::min(modifierStart, posixValue.find('.')));
    if (languageAndTerritory.empty() || languageAndTerritory == "C" || languageAndTerritory == "POSIX") {
        return std::string(defaultLocaleIdentifier);
    }
    return withModifier(languageAndTerritory, modifier);
}

std::string NSLocale::identifierFromICUName(std::string_view icuName)
{
    return std::string(icuName.empty() ? rootLocaleIdentifier : icuName);
}
