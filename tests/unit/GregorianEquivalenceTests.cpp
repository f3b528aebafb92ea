// The foundation writes dates and counts day starts of ICU's Gregorian calendar itself; these
// tests hold it to ICU's own answers, day by day, in many locales, styles and time zones.
#include "platform/foundation/CivilDays.h"
#include "platform/foundation/GregorianDatePattern.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateComponents.h"
#include "platform/foundation/NSDateFormatter.h"

#include <gtest/gtest.h>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
constexpr double millisecondsPerDay = CivilDays::millisecondsPerDay;
constexpr double millisecondsPerHour = 3'600'000.0;

std::string utf8(const icu::UnicodeString& text)
{
    std::string converted;
    return text.toUTF8String(converted);
}

std::unique_ptr<icu::TimeZone> zoneNamed(const char* name)
{
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
}

std::unique_ptr<icu::DateFormat> icuDateFormat(const char* locale, icu::DateFormat::EStyle style, const char* zone)
{
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(style, icu::Locale(locale)));
    format->adoptTimeZone(zoneNamed(zone).release());
    return format;
}

std::string icuText(const icu::DateFormat& format, UDate milliseconds)
{
    icu::UnicodeString text;
    return utf8(format.format(milliseconds, text));
}

// A fresh ICU calendar as NSCalendar makes its own: lenient, the locale's system, the zone.
std::unique_ptr<icu::Calendar> icuCalendar(const char* locale, const char* zone)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(zoneNamed(zone).release(), icu::Locale(locale), status));
    calendar->setLenient(true);
    return calendar;
}

std::optional<UDate> icuStartOfDay(icu::Calendar& calendar, const NSDateComponents& components)
{
    calendar.clear();
    calendar.set(UCAL_YEAR, static_cast<std::int32_t>(*components.year()));
    if (components.month()) {
        calendar.set(UCAL_MONTH, static_cast<std::int32_t>(*components.month() - 1));
    }
    if (components.day()) {
        calendar.set(UCAL_DATE, static_cast<std::int32_t>(*components.day()));
    }
    UErrorCode status = U_ZERO_ERROR;
    const UDate milliseconds = calendar.getTime(status);
    return U_SUCCESS(status) ? std::optional<UDate>(milliseconds) : std::nullopt;
}

NSDateComponents yearMonthDay(NSInteger year, std::optional<NSInteger> month, std::optional<NSInteger> day)
{
    NSDateComponents components;
    components.setYear(year);
    components.setMonth(month);
    components.setDay(day);
    return components;
}

const char* const zones[] = { "UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago", "America/New_York" };

// Full-style patterns of many shapes: names before and after numbers, quoted words, a quote
// inside quotes, parentheses, stand-alone weekdays (fi), non-Latin scripts, words after the year.
const char* const compiledLocales[] = { "en_US", "en_GB", "de_DE", "fr_FR", "ru_RU", "ja_JP", "zh_CN", "ko_KR", "es_ES",
    "pt_BR", "he_IL", "fi_FI", "eu_ES", "lt_LT" };

const icu::DateFormat::EStyle dateStyles[] = { icu::DateFormat::kFull, icu::DateFormat::kLong, icu::DateFormat::kMedium,
    icu::DateFormat::kShort };

struct CompiledFormat {
    std::string name;
    std::unique_ptr<icu::DateFormat> icu;
    std::optional<GregorianDatePattern> pattern;
};
}

// Every local day from 1600 to 2400, each at another time of day, in turn in every locale, date
// style and time zone of the tables (the step of a day less 67 minutes shifts the weekday and
// the hour that each combination sees).
TEST(GregorianDatePattern, WritesICUsOwnTextForEveryDayFrom1600To2400)
{
    std::vector<CompiledFormat> formats;
    for (const char* locale : compiledLocales) {
        for (const auto style : dateStyles) {
            for (const char* zone : zones) {
                auto icu = icuDateFormat(locale, style, zone);
                auto pattern = GregorianDatePattern::compile(*icu);
                const auto name = std::string(locale) + " style " + std::to_string(style) + " " + zone;
                ASSERT_TRUE(pattern) << name << " is left to ICU";
                formats.push_back({ name, std::move(icu), std::move(pattern) });
            }
        }
    }
    const UDate first = static_cast<double>(CivilDays::daysFromCivil(1600, 1, 2)) * millisecondsPerDay;
    const UDate last = static_cast<double>(CivilDays::daysFromCivil(2400, 12, 31)) * millisecondsPerDay;
    const double step = millisecondsPerDay - 67 * 60'000.0 + 0.25;
    int failures = 0;
    std::size_t turn = 0;
    for (UDate instant = first; instant < last && failures < 10; instant += step, ++turn) {
        const auto& format = formats[turn % formats.size()];
        const auto text = format.pattern->format(instant, format.icu->getTimeZone());
        const auto expected = icuText(*format.icu, instant);
        if (text != expected) {
            ++failures;
            ADD_FAILURE() << format.name << " at " << static_cast<std::int64_t>(instant) << " ms: " << text.value_or("none")
                          << " instead of " << expected;
        }
    }
}

// The instants where a day ends, to the millisecond and within it, where daylight time changes,
// and at the ends of the span the pattern writes; beyond them ICU writes the date.
TEST(GregorianDatePattern, LocalMidnightsAndTheEndsOfItsSpan)
{
    struct Day {
        int year;
        int month;
        int day;
    };
    const Day days[] = { { 1600, 1, 1 }, { 1970, 1, 1 }, { 2016, 3, 13 }, { 2016, 3, 14 }, { 2016, 11, 6 }, { 2016, 11, 7 },
        { 2000, 2, 29 }, { 2100, 3, 1 }, { 9999, 12, 31 } };
    const double offsets[] = { -1.0, -0.5, -0.001, 0.0, 0.001, 0.5, 1.0 };
    for (const char* zone : zones) {
        SCOPED_TRACE(zone);
        const auto format = icuDateFormat("en_US", icu::DateFormat::kFull, zone);
        const auto pattern = GregorianDatePattern::compile(*format);
        ASSERT_TRUE(pattern);
        const auto calendar = icuCalendar("en_US", zone);
        for (const auto& [year, month, day] : days) {
            const auto midnight = icuStartOfDay(*calendar, yearMonthDay(year, month, day));
            ASSERT_TRUE(midnight);
            for (const double offset : offsets) {
                const UDate instant = *midnight + offset;
                const auto text = pattern->format(instant, format->getTimeZone());
                if (year == 1600 && offset < 0) {
                    EXPECT_EQ(text, std::nullopt) << offset;
                } else {
                    EXPECT_EQ(text, icuText(*format, instant)) << year << "-" << month << "-" << day << " " << offset;
                }
            }
        }
        const auto after9999 = icuStartOfDay(*calendar, yearMonthDay(10000, 1, 1));
        EXPECT_EQ(pattern->format(*after9999, format->getTimeZone()), std::nullopt);
        EXPECT_TRUE(pattern->format(*after9999 - 1.0, format->getTimeZone()));
    }
    const auto format = icuDateFormat("en_US", icu::DateFormat::kFull, "UTC");
    const auto pattern = GregorianDatePattern::compile(*format);
    for (const double odd : { std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() }) {
        EXPECT_EQ(pattern->format(odd, format->getTimeZone()), std::nullopt) << odd;
    }
}

// Patterns as ICU reads them: runs of one letter, quoted text, '' as a quote inside and outside
// quotes; and the fields and widths that stay with ICU.
TEST(GregorianDatePattern, ReadsQuotesAndFieldWidthsAsICUDoes)
{
    const char* const compiled[] = { "y-MM-dd", "dd.MM.yy", "yyy/M/d", "EEE d MMM y", "EEEEE LLLLL d", "ccc, LLL d", "cccc d LLLL",
        "'Today is' EEEE", "d 'o''clock' ''yy", "''d''", "EEEE'''s' d", "d. M. y", "yyyy\u5E74M\u6708d\u65E5", "d'd'd", "'y'y" };
    const char* const leftToICU[] = { "G y", "Y-MM-dd", "u-MM-dd", "D", "h:mm", "c d", "e d", "MMMMMM", "ddd", "yyyyy", "EEEEEE",
        "Q y", "w", "d z", "d l" };
    const auto tuesday = CivilDays::daysFromCivil(2016, 3, 15);
    for (const char* text : compiled) {
        SCOPED_TRACE(text);
        UErrorCode status = U_ZERO_ERROR;
        const icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(text), icu::Locale("de_DE"), status);
        ASSERT_TRUE(U_SUCCESS(status));
        const auto pattern = GregorianDatePattern::compile(format);
        ASSERT_TRUE(pattern);
        for (std::int64_t day = tuesday; day < tuesday + 400; day += 3) {
            const UDate noon = (static_cast<double>(day) + 0.5) * millisecondsPerDay;
            EXPECT_EQ(pattern->format(noon, format.getTimeZone()), icuText(format, noon));
        }
    }
    for (const char* text : leftToICU) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(text), icu::Locale("de_DE"), status);
        ASSERT_TRUE(U_SUCCESS(status)) << text;
        EXPECT_EQ(GregorianDatePattern::compile(format), std::nullopt) << text;
    }
}

TEST(GregorianDatePattern, OtherCalendarsDigitsAndTimesAreLeftToICU)
{
    const char* const locales[] = { "th_TH", "ar_EG", "fa_IR", "ja_JP@calendar=japanese", "he_IL@calendar=hebrew", "de_DE@numbers=arab",
        "en_US@calendar=islamic" };
    for (const char* locale : locales) {
        EXPECT_EQ(GregorianDatePattern::compile(*icuDateFormat(locale, icu::DateFormat::kFull, "UTC")), std::nullopt) << locale;
    }
    const std::unique_ptr<icu::DateFormat> withTime(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kFull, icu::DateFormat::kShort, icu::Locale("en_US")));
    EXPECT_EQ(GregorianDatePattern::compile(*withTime), std::nullopt);
}

// Where the compiled pattern stops, the formatter hands the date to ICU: Julian dates before the
// switch of 1582, years of five digits, a style with the time of day, another calendar.
TEST(NSDateFormatter, WritesICUsTextBeyondTheCompiledPattern)
{
    const struct {
        const char* locale;
        NSDateFormatterStyle timeStyle;
        icu::DateFormat::EStyle icuTimeStyle;
    } cases[] = {
        { "en_US", NSDateFormatterStyle::NoStyle, icu::DateFormat::kNone },
        { "en_US", NSDateFormatterStyle::ShortStyle, icu::DateFormat::kShort },
        { "th_TH", NSDateFormatterStyle::NoStyle, icu::DateFormat::kNone },
    };
    const double instants[] = { -15'000'000'000'000.0, -12'219'292'800'001.0, 0.0, 1458043200000.0, 400'000'000'000'000.0 };
    for (const auto& [locale, timeStyle, icuTimeStyle] : cases) {
        const auto formatter = NSDateFormatter::initWithLocaleIdentifierTimeZone(locale, "America/New_York");
        ASSERT_TRUE(formatter);
        formatter->setDateStyle(NSDateFormatterStyle::FullStyle);
        formatter->setTimeStyle(timeStyle);
        std::unique_ptr<icu::DateFormat> reference(
            icu::DateFormat::createDateTimeInstance(icu::DateFormat::kFull, icuTimeStyle, icu::Locale(locale)));
        reference->adoptTimeZone(zoneNamed("America/New_York").release());
        for (const double milliseconds : instants) {
            EXPECT_EQ(formatter->stringFromDate(NSDate(milliseconds / 1000.0)), icuText(*reference, milliseconds))
                << locale << " " << milliseconds;
        }
    }
}

// Every day from 1600 to 2400 as a day of January, in zones whose clocks skip or repeat local
// midnight (São Paulo and Havana changed to daylight time at midnight, Beirut back from it;
// Apia skipped 2011-12-30 entirely), against ICU's own lenient calendar.
TEST(NSCalendar, DayStartsEqualICUsOwnCalendarEveryDayFrom1600To2400)
{
    const char* const dayStartZones[] = { "UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago", "America/New_York", "America/Sao_Paulo",
        "America/Havana", "Asia/Beirut", "Pacific/Apia" };
    for (const char* zone : dayStartZones) {
        SCOPED_TRACE(zone);
        const auto calendar = NSCalendar::calendarWithLocaleIdentifierTimeZone("en_US", zone);
        const auto reference = icuCalendar("en_US", zone);
        ASSERT_TRUE(calendar);
        int failures = 0;
        for (NSInteger year = 1600; year <= 2400 && failures < 10; ++year) {
            for (NSInteger day = 1; day <= 366; ++day) {
                const auto components = yearMonthDay(year, 1, day);
                const auto date = calendar->dateFromComponents(components);
                const auto expected = icuStartOfDay(*reference, components);
                if (!date || date->timeIntervalSince1970() * 1000.0 != *expected) {
                    ++failures;
                    ADD_FAILURE() << year << " January " << day;
                }
            }
        }
    }
}

// Fields the calendar's own count takes and those it leaves to ICU: no month or day, days that
// carry far, months outside the year, the ends of its span and beyond.
TEST(NSCalendar, DayStartsAtTheEdgesEqualICUsOwnCalendar)
{
    const NSDateComponents cases[] = { yearMonthDay(2016, std::nullopt, 15), yearMonthDay(2016, 3, std::nullopt),
        yearMonthDay(2016, std::nullopt, std::nullopt), yearMonthDay(2016, 12, 31 + 313), yearMonthDay(2016, 3, 0),
        yearMonthDay(2016, 3, -400), yearMonthDay(2016, 1, 2'900'000), yearMonthDay(2016, 1, -150'000), yearMonthDay(2016, 13, 1),
        yearMonthDay(2016, 0, 1), yearMonthDay(2016, -5, 20), yearMonthDay(1600, 1, 1), yearMonthDay(1600, 1, 0),
        yearMonthDay(1599, 12, 31), yearMonthDay(1582, 10, 15), yearMonthDay(1582, 10, 4), yearMonthDay(1500, 3, 1), yearMonthDay(9999, 12, 31), yearMonthDay(9999, 12, 32),
        yearMonthDay(10'000, 1, 1), yearMonthDay(-500, 3, 1) };
    for (const char* zone : zones) {
        const auto calendar = NSCalendar::calendarWithLocaleIdentifierTimeZone("en_US", zone);
        const auto reference = icuCalendar("en_US", zone);
        ASSERT_TRUE(calendar);
        for (const auto& components : cases) {
            SCOPED_TRACE(std::string(zone) + " " + std::to_string(*components.year()) + "-"
                + std::to_string(components.month().value_or(0)) + "-" + std::to_string(components.day().value_or(0)));
            const auto date = calendar->dateFromComponents(components);
            ASSERT_TRUE(date);
            EXPECT_EQ(date->timeIntervalSince1970() * 1000.0, icuStartOfDay(*reference, components));
        }
    }
}
