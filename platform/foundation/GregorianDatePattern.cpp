/*
 * Compiles an ICU SimpleDateFormat's pattern into pieces: literal text, numeric date fields, and
 * tables of ICU's month or weekday names. Dates are then formatted from those pieces with
 * CivilDays arithmetic instead of through ICU. compile refuses any format that is not plain
 * Gregorian or does not write ASCII digits. It reads the pattern into runs, turns each run into a
 * piece through fieldPiece, and keeps the result only if matchesICU finds the same text as ICU on
 * every probe day. format turns an instant into a local day with the time zone's offset and writes
 * each piece.
 */
#include "platform/foundation/GregorianDatePattern.h"

#include "platform/foundation/CivilDays.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include <unicode/dtfmtsym.h>
#include <unicode/numsys.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {
using CivilDays::millisecondsPerDay;
constexpr int monthCount = 12;
constexpr int weekdayCount = 7;
constexpr char16_t quote = u'\'';

// toUTF8String appends to the empty string and returns it.
std::string utf8(const icu::UnicodeString& text)
{
    std::string converted;
    return text.toUTF8String(converted);
}

// As ICU's formats read a pattern: every unquoted ASCII letter is a field.
bool isPatternLetter(char16_t character)
{
    return (character >= u'a' && character <= u'z') || (character >= u'A' && character <= u'Z');
}

bool writesASCIIDigits(const icu::SimpleDateFormat& format)
{
    UErrorCode status = U_ZERO_ERROR;
    // Only the locale's latn system writes the ASCII digits 0 to 9 that appendNumber produces; any
    // other system, or a failure to create one, refuses the format.
    const std::unique_ptr<icu::NumberingSystem> numbering(icu::NumberingSystem::createInstance(format.getSmpFmtLocale(), status));
    return U_SUCCESS(status) && numbering && std::strcmp(numbering->getName(), "latn") == 0;
}

// The widths of name fields as ICU's formats read their letter count.
std::optional<icu::DateFormatSymbols::DtWidthType> nameWidth(int count)
{
    // Any other count, such as six, has no piece here, so fieldPiece refuses the field.
    switch (count) {
    case 1:
    case 2:
    case 3:
        return icu::DateFormatSymbols::ABBREVIATED;
    case 4:
        return icu::DateFormatSymbols::WIDE;
    case 5:
        return icu::DateFormatSymbols::NARROW;
    default:
        return std::nullopt;
    }
}

void appendNumber(std::string& text, std::int64_t value, int minimumDigits)
{
    // Twenty characters hold any int64, the longest being -9223372036854775808.
    std::array<char, 20> digits {};
    const auto end = std::to_chars(digits.begin(), digits.end(), value).ptr;
    // Zeros are padded up to the minimum and never cut: 7 with two digits gives 07, while 2016
    // with two gives 2016.
    for (auto padding = minimumDigits - (end - digits.begin()); padding > 0; --padding) {
        text += '0';
    }
    text.append(digits.begin(), end);
}

// Probe days: every day of a January shows each weekday and each digit of the day; the first of
// each month, every month; these years, every digit of the year.
std::vector<std::int64_t> probeDays()
{
    // Forty-six days in all: the thirty-one of January 2016, the first of February to December,
    // and mid-June of four years. Together those years contain every digit and both ends of ICU's
    // range.
    std::vector<std::int64_t> days;
    for (int day = 1; day <= 31; ++day) {
        days.push_back(CivilDays::daysFromCivil(2016, 1, day));
    }
    for (int month = 2; month <= monthCount; ++month) {
        days.push_back(CivilDays::daysFromCivil(2016, month, 1));
    }
    for (const int year : { 1600, 2345, 6789, 9999 }) {
        days.push_back(CivilDays::daysFromCivil(year, 6, 15));
    }
    return days;
}
}

std::optional<GregorianDatePattern> GregorianDatePattern::compile(const icu::DateFormat& format)
{
    const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(&format);
    // A format refused here is one this class does not write; the caller gets nullopt rather than
    // a pattern that might differ from ICU.
    if (simple == nullptr || !CivilDays::isICUGregorian(*simple->getCalendar()) || !writesASCIIDigits(*simple)) {
        return std::nullopt;
    }
    icu::UnicodeString pattern;
    simple->toPattern(pattern);

    // The same reading as ICU's formats: a run of one letter is one field, '' is a quote inside
    // or outside quotes, a lone quote opens or closes literal text.
    GregorianDatePattern compiled;
    icu::UnicodeString literal;
    const auto endLiteral = [&] {
        if (!literal.isEmpty()) {
            compiled.pieces_.push_back({ Field::Literal, 1, { utf8(literal) } });
            literal.remove();
        }
    };
    char16_t letter = 0;
    int count = 0;
    // False for a field that this pattern does not write.
    const auto endField = [&] {
        if (count == 0) {
            return true;
        }
        endLiteral();
        auto piece = fieldPiece(*simple, letter, count);
        count = 0;
        if (!piece) {
            return false;
        }
        compiled.pieces_.push_back(std::move(*piece));
        return true;
    };
    bool quoted = false;
    for (std::int32_t index = 0; index < pattern.length(); ++index) {
        const char16_t character = pattern[index];
        // A character that differs from the current run's letter ends that run, while a repeated
        // letter extends it. For example, d 'de' MMMM gives Day, the literal " de ", and a wide
        // MonthName. Its quoted d matches the run letter left behind, so no field is ended and
        // that d becomes literal text.
        if (character != letter && !endField()) {
            return std::nullopt;
        }
        if (character == quote) {
            // Two quotes in a row give one quote character, whether inside quoted text or outside
            // it.
            if (index + 1 < pattern.length() && pattern[index + 1] == quote) {
                literal += quote;
                ++index;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && isPatternLetter(character)) {
            letter = character;
            ++count;
        } else {
            literal += character;
        }
    }
    // The last run and any trailing literal are ended here, since no later character ends them.
    if (!endField()) {
        return std::nullopt;
    }
    endLiteral();
    // Every piece may be valid and still differ from ICU as a whole; any difference on a probe day
    // refuses the entire pattern.
    if (!compiled.matchesICU(format)) {
        return std::nullopt;
    }
    return compiled;
}

// ICU's names from the first wanted index on, in UTF-8; none when ICU has fewer.
std::optional<GregorianDatePattern::Piece> GregorianDatePattern::namePiece(
    Field field, const icu::UnicodeString* names, std::int32_t nameCount, int first, int wanted)
{
    // A missing table, or one shorter than first plus wanted, gives no piece. Weekdays need at
    // least eight entries because they start at index 1.
    if (names == nullptr || nameCount < first + wanted) {
        return std::nullopt;
    }
    Piece piece { field, 1, {} };
    for (int index = first; index < first + wanted; ++index) {
        piece.texts.push_back(utf8(names[index]));
    }
    return piece;
}

std::optional<GregorianDatePattern::Piece> GregorianDatePattern::fieldPiece(const icu::SimpleDateFormat& format, char16_t letter, int count)
{
    if (format.getNumberFormatForField(letter) != format.getNumberFormat()) {
        return std::nullopt; // the locale gives this field digits of its own
    }
    using Symbols = icu::DateFormatSymbols;
    const Symbols& symbols = *format.getDateFormatSymbols();
    const auto width = nameWidth(count);
    std::int32_t nameCount = 0;
    switch (letter) {
    case u'y':
        // One, three or four y give the full year padded to that count; two give the last two
        // digits; five or more are refused.
        if (count > 4) {
            return std::nullopt;
        }
        return Piece { count == 2 ? Field::TwoDigitYear : Field::Year, count, {} };
    case u'M':
    case u'L':
        // One or two M or L give the month number. Three to five give names, M in the format
        // context and L in the standalone one. Six or more have no width and are refused.
        if (count <= 2) {
            return Piece { Field::Month, count, {} };
        }
        if (width) {
            const auto context = letter == u'M' ? Symbols::FORMAT : Symbols::STANDALONE;
            const auto* names = symbols.getMonths(nameCount, context, *width);
            return namePiece(Field::MonthName, names, nameCount, 0, monthCount);
        }
        return std::nullopt;
    case u'd':
        if (count <= 2) {
            return Piece { Field::Day, count, {} };
        }
        return std::nullopt;
    case u'E':
    case u'c':
        // One or two c are the weekday's number in the locale's week.
        if (width && (letter == u'E' || count >= 3)) {
            const auto context = letter == u'E' ? Symbols::FORMAT : Symbols::STANDALONE;
            // ICU's weekday names start at index 1, Sunday.
            const auto* names = symbols.getWeekdays(nameCount, context, *width);
            return namePiece(Field::WeekdayName, names, nameCount, 1, weekdayCount);
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool GregorianDatePattern::matchesICU(const icu::DateFormat& format) const
{
    for (const auto day : probeDays()) {
        // Both this class and ICU format the same instant in the format's own time zone, so any
        // difference in how the local day is counted shows up as a mismatch.
        const UDate noon = (static_cast<double>(day) + 0.5) * millisecondsPerDay;
        const auto text = this->format(noon, format.getTimeZone());
        icu::UnicodeString expected;
        // A nullopt from format also counts as a mismatch.
        if (!text || *text != utf8(format.format(noon, expected))) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> GregorianDatePattern::format(UDate milliseconds, const icu::TimeZone& timeZone) const
{
    if (!std::isfinite(milliseconds)) {
        return std::nullopt;
    }
    std::int32_t rawOffset = 0;
    std::int32_t daylightOffset = 0;
    UErrorCode status = U_ZERO_ERROR;
    // false means milliseconds is a UTC instant; the raw and daylight offsets together give local
    // time.
    timeZone.getOffset(milliseconds, false, rawOffset, daylightOffset, status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // The local day as ICU's calendar counts it, to the same rounding.
    const double localDay = std::floor((milliseconds + (rawOffset + daylightOffset)) / millisecondsPerDay);
    // Only days from 1600-01-01 to 9999-12-31 are written; outside that range there is no text.
    if (!(localDay >= static_cast<double>(CivilDays::firstICUDay) && localDay <= static_cast<double>(CivilDays::lastICUDay))) {
        return std::nullopt;
    }
    const auto day = static_cast<std::int64_t>(localDay);
    const auto date = CivilDays::civilFromDays(day);
    std::string text;
    text.reserve(64);
    for (const auto& piece : pieces_) {
        switch (piece.field) {
        case Field::Literal:
            text += piece.texts.front();
            break;
        case Field::Year:
            appendNumber(text, date.year, piece.minimumDigits);
            break;
        case Field::TwoDigitYear:
            // 2016 writes 16, and 1605 with two digits writes 05.
            appendNumber(text, date.year % 100, piece.minimumDigits);
            break;
        case Field::Month:
            appendNumber(text, date.month, piece.minimumDigits);
            break;
        case Field::Day:
            appendNumber(text, date.day, piece.minimumDigits);
            break;
        case Field::MonthName:
            // Months 1 to 12 index the twelve names taken from ICU's index 0 on.
            text += piece.texts[date.month - 1];
            break;
        case Field::WeekdayName:
            // Weekday 1 is Sunday and maps to the first name, which is ICU's index 1. Day 0 has
            // weekday 5, so it takes texts[4], Thursday.
            text += piece.texts[CivilDays::weekdayFromDays(day) - 1];
            break;
        }
    }
    return text;
}
