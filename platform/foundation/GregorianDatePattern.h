#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <unicode/utypes.h>

U_NAMESPACE_BEGIN
class DateFormat;
class SimpleDateFormat;
class TimeZone;
class UnicodeString;
U_NAMESPACE_END

// An ICU date format's pattern compiled into literal texts and Gregorian year, month, day and
// weekday fields, which it writes itself: one ICU format call costs microseconds, most of them in
// its calendar and number formats. Made only where the text is provably ICU's own: a Gregorian
// calendar, ASCII digits, no field beyond those four, and the same text as ICU for probe dates
// that show every name and every digit of each field.
class GregorianDatePattern {
public:
    // None when the format needs ICU itself: another calendar or digits, an era, week, time or
    // zone field, or a width this pattern does not write.
    static std::optional<GregorianDatePattern> compile(const icu::DateFormat& format);

    // UTF-8, exactly as the format writes it; none for an instant whose day in the time zone lies
    // outside the years 1600...9999 (ICU switches from the Julian calendar in 1582), left to ICU.
    std::optional<std::string> format(UDate milliseconds, const icu::TimeZone& timeZone) const;

private:
    enum class Field { Literal, Year, TwoDigitYear, Month, Day, MonthName, WeekdayName };

    struct Piece {
        Field field;
        int minimumDigits = 1;
        // The literal text; or the names, from January or from Sunday.
        std::vector<std::string> texts;
    };

    static std::optional<Piece> fieldPiece(const icu::SimpleDateFormat& format, char16_t letter, int count);
    static std::optional<Piece> namePiece(Field field, const icu::UnicodeString* names, std::int32_t nameCount, int first, int wanted);
    bool matchesICU(const icu::DateFormat& format) const;

    std::vector<Piece> pieces_;
};
