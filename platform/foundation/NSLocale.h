#pragma once

#include <string>
#include <string_view>

// The user's locale, as POSIX environment variables name it, turned into an ICU locale id.
class NSLocale {
public:
    // The first non-empty of LC_ALL, LC_TIME and LANG, as localeIdentifierFromPosix reads it.
    static std::string currentLocaleIdentifier();

    // "de_DE.UTF-8" -> "de_DE", "sr_RS.UTF-8@latin" -> "sr_Latn_RS"; an ICU keyword modifier
    // such as "@calendar=japanese" is kept, any other modifier dropped. "C", "POSIX" and the
    // empty value give the platform's default, "en_US".
    static std::string localeIdentifierFromPosix(std::string_view posixValue);
};
