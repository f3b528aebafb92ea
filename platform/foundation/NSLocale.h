#pragma once

#include <string>
#include <string_view>

// The user's locale, as POSIX environment variables name it, turned into an ICU locale id.
class NSLocale {
public:
    // ICU's root locale: its neutral calendar and formats, which every ICU has.
    static constexpr std::string_view rootLocaleIdentifier = "root";

    // The first non-empty of LC_ALL, LC_TIME and LANG, as localeIdentifierFromPosix reads it;
    // the root locale, with one line on stderr, when ICU cannot make a calendar and date
    // formats for it (ICU refuses names longer than its buffers, for example).
    static std::string currentLocaleIdentifier();

    // "de_DE.UTF-8" -> "de_DE", "sr_RS.UTF-8@latin" -> "sr_Latn_RS"; an ICU keyword modifier
    // such as "@calendar=japanese" is kept, any other modifier dropped. "C", "POSIX" and the
    // empty value give the platform's default, "en_US".
    static std::string localeIdentifierFromPosix(std::string_view posixValue);

    // ICU's name of a locale as an identifier to keep: ICU names its root locale with the empty
    // string, which would read back as ICU's default locale.
    static std::string identifierFromICUName(std::string_view icuName);
};
