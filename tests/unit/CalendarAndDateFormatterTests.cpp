/*
 * Tests that NSCalendar turns year, month, day and time fields into instants as a lenient calendar
 * would, and that it answers std::nullopt when a field cannot be held or reaches past ICU's range.
 * They also check that calendars and formatters take their locale, calendar system and time zone
 * either from arguments or from LC_ALL, LC_TIME, LANG and TZ, and how NSDateFormatter styles read
 * in several locales. Most calendar tests share the en_US, UTC calendar of the CalendarInUTC
 * fixture and read a date back through componentsFromDate. Tests that depend on the environment
 * set it with ScopedEnvironment objects, which last for the scope of a block.
 */
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateComponents.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSLocale.h"
#include "support/ScopedEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {
// A calendar day as plain numbers; the defaulted equality lets EXPECT_EQ compare whole days field
// by field.
struct Day {
    NSInteger year;
    NSInteger month;
    NSInteger day;
    bool operator==(const Day&) const = default;
};

// Found by googletest through argument-dependent lookup, so failures and SCOPED_TRACE show a day
// as "2016-3-15" instead of raw bytes.
void PrintTo(const Day& day, std::ostream* out)
{
    *out << day.year << '-' << day.month << '-' << day.day;
}

// Sets only year, month and day and leaves every time field unset, so the calendar places the date
// at the start of that day.
NSDateComponents componentsOf(Day day)
{
    NSDateComponents components;
    components.setYear(day.year);
    components.setMonth(day.month);
    components.setDay(day.day);
    return components;
}

// 2016-03-15T12:00:00Z, a Tuesday.
const NSDate tuesdayNoonUTC(1458043200.0);

class CalendarInUTC : public ::testing::Test {
protected:
    // Reads the date back in the fixture's UTC calendar; value() throws if componentsFromDate
    // leaves year, month or day unset, which fails the test instead of comparing garbage.
    Day dayOf(const NSDate& date) const
    {
        const auto components = calendar->componentsFromDate(date);
        return { components.year().value(), components.month().value(), components.day().value() };
    }

    // Made afresh for each test. In UTC there is no daylight time, so each midnight is a whole
    // multiple of 86400 seconds after the epoch.
    std::shared_ptr<NSCalendar> calendar = NSCalendar::calendarWithLocaleIdentifierTimeZone("en_US", "UTC");
};
}

TEST_F(CalendarInUTC, DaysAndMonthsOutsideTheirRangeCarryIntoNeighbouringMonthsAndYears)
{
    // Worked case: day 31 + 313 of December 2016 lies 313 days past December 31; January to
    // October 2017 hold 304 days, which leaves November 9. Day 0 is the last day of the month
    // before, so March 0 of leap year 2016 is February 29. Month 0 is December of the year before.
    const struct {
        Day given;
        Day expected;
    } cases[] = {
        { { 2016, 2, 30 }, { 2016, 3, 1 } },
        { { 2016, 12, 31 + 313 }, { 2017, 11, 9 } },
        { { 2016, 1, 31 + 313 }, { 2016, 12, 9 } },
        { { 2016, 3, 15 + 313 }, { 2017, 1, 22 } },
        { { 2016, 13, 1 }, { 2017, 1, 1 } },
        { { 2016, 0, 1 }, { 2015, 12, 1 } },
        { { 2016, 3, 0 }, { 2016, 2, 29 } },
        { { 2016, 1, -30 }, { 2015, 12, 1 } },
    };
    // Each case is traced by its given day, so a failing row can be told apart from the others.
    for (const auto& [given, expected] : cases) {
        SCOPED_TRACE(::testing::PrintToString(given));
        const auto date = calendar->dateFromComponents(componentsOf(given));
        // ASSERT stops the whole test at the first case that gives no date, because dereferencing
        // it on the next line would be meaningless.
        ASSERT_TRUE(date);
        EXPECT_EQ(dayOf(*date), expected);
    }
}

// 1451606400 is 2016-01-01T00:00:00Z. With only a year set, month and day count as 1 and every
// time field as 0.
TEST_F(CalendarInUTC, UndefinedFieldsAreTheStartOfTheYearAndOfTheDay)
{
    NSDateComponents onlyYear;
    onlyYear.setYear(2016);
    EXPECT_EQ(calendar->dateFromComponents(onlyYear), NSDate(1451606400.0));

    // Copies the year, adds day 15 and then clears the month again. The month still counts as
    // January, so the result is January 1 plus 14 days of 86400 seconds.
    NSDateComponents noMonth = onlyYear;
    noMonth.setDay(15);
    noMonth.setMonth(std::nullopt);
    EXPECT_EQ(calendar->dateFromComponents(noMonth), NSDate(1451606400.0 + 14 * 86400.0));
}

// 2016-03-15 starts at 1458000000. Adding 12 h, 34 min and 56 s gives 45296 s, and the 500250000
// ns add .50025. EXPECT_DOUBLE_EQ allows a few ULPs, because that fraction has no exact binary
// form.
TEST_F(CalendarInUTC, TimeFieldsDownToTheNanosecond)
{
    NSDateComponents components = componentsOf({ 2016, 3, 15 });
    components.setHour(12);
    components.setMinute(34);
    components.setSecond(56);
    components.setNanosecond(500'250'000);
    const auto date = calendar->dateFromComponents(components);
    ASSERT_TRUE(date);
    EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), 1458045296.50025);
}

// Each case copies the base date and changes exactly one field to a value that lies outside 32
// bits. For every one of them, dateFromComponents must answer std::nullopt instead of a truncated
// date.
TEST_F(CalendarInUTC, ValuesBeyondThirtyTwoBitsGiveNoDate)
{
    constexpr NSInteger int32Max = std::numeric_limits<std::int32_t>::max();
    constexpr NSInteger int32Min = std::numeric_limits<std::int32_t>::min();
    const NSDateComponents base = componentsOf({ 2016, 3, 15 });
    std::vector<NSDateComponents> cases(5, base);
    cases[0].setYear(std::numeric_limits<NSInteger>::max());
    cases[1].setDay(int32Max + 1);
    cases[2].setMonth(int32Min);
    cases[3].setHour(int32Min - 1);
    cases[4].setNanosecond(std::numeric_limits<NSInteger>::max());
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(calendar->dateFromComponents(cases[index]), std::nullopt);
    }
}

// ICU keeps its day count in 32 bits and wraps around silently; these fit 32 bits each.
TEST(NSCalendar, FieldsReachingBeyondICUsRangeGiveNoDateInAnyCalendar)
{
    constexpr NSInteger int32Max = std::numeric_limits<std::int32_t>::max();
    constexpr NSInteger int32Min = std::numeric_limits<std::int32_t>::min();
    const NSDateComponents base = componentsOf({ 2016, 3, 15 });
    std::vector<NSDateComponents> cases(9, base);
    cases[0].setDay(int32Max);
    cases[1].setDay(int32Max - 313);
    cases[2].setDay(int32Min);
    cases[3].setMonth(int32Max);
    cases[4].setMonth(100'000'000);
    cases[5].setYear(6'000'000);
    cases[6].setYear(int32Max);
    // The month is unset and the day is int32 max, so the whole carry falls on the day count,
    // starting from January.
    cases[7].setMonth(std::nullopt);
    cases[7].setDay(int32Max);
    cases[8].setEra(100'000);
    // One locale for each calendar system: Gregorian, the Buddhist system of th_TH, Hebrew,
    // Islamic and Chinese. The same nine cases must fail in all of them.
    for (const char* locale : { "en_US", "th_TH", "en_US@calendar=hebrew", "en_US@calendar=islamic", "en_US@calendar=chinese" }) {
        const auto calendar = NSCalendar::calendarWithLocaleIdentifierTimeZone(locale, "UTC");
        ASSERT_TRUE(calendar);
        for (std::size_t index = 0; index < cases.size(); ++index) {
            SCOPED_TRACE(std::string(locale) + " case " + std::to_string(index));
            EXPECT_EQ(calendar->dateFromComponents(cases[index]), std::nullopt);
        }
    }
}

// Far but representable values must not lose days. Both large day counts and the year 5,000,000
// have to come out exact.
TEST_F(CalendarInUTC, FarDatesWithinICUsRangeAreCountedExactly)
{
    constexpr double secondsPerDay = 86400.0;
    const double march2016 = calendar->dateFromComponents(componentsOf({ 2016, 3, 1 }))->timeIntervalSince1970();
    for (const NSInteger day : { NSInteger { 1'000'000'000 }, NSInteger { 2'000'000'000 } }) {
        SCOPED_TRACE(day);
        const auto date = calendar->dateFromComponents(componentsOf({ 2016, 3, day }));
        ASSERT_TRUE(date);
        // March 1, 2016 is 1456790400. For day 2e9, adding (day - 1) × 86400 gives about 1.7e14,
        // an integer well below 2^53, so the double arithmetic is exact and plain EXPECT_EQ can be
        // used.
        EXPECT_EQ(date->timeIntervalSince1970(), march2016 + static_cast<double>(day - 1) * secondsPerDay);
    }
    // Year 5,000,000 must round-trip through dateFromComponents and componentsFromDate with the
    // same year.
    const auto farYear = calendar->dateFromComponents(componentsOf({ 5'000'000, 1, 1 }));
    ASSERT_TRUE(farYear);
    EXPECT_EQ(calendar->componentsFromDate(*farYear).year(), 5'000'000);
}

// Calendar and formatter share one zone, so the instant that the calendar gives for local midnight
// has to print as the same day and not the day before.
TEST(NSCalendar, DayStartsAtLocalMidnightAndFormatsAsThatDay)
{
    const auto calendar = NSCalendar::calendarWithLocaleIdentifierTimeZone("en_US", "America/New_York");
    const auto formatter = NSDateFormatter::initWithLocaleIdentifierTimeZone("en_US", "America/New_York");
    ASSERT_TRUE(calendar && formatter);
    formatter->setDateStyle(NSDateFormatterStyle::FullStyle);

    const auto startOfDay = calendar->dateFromComponents(componentsOf({ 2016, 3, 15 }));
    ASSERT_TRUE(startOfDay);
    EXPECT_EQ(startOfDay->timeIntervalSince1970(), 1458014400.0); // 04:00Z, daylight time
    EXPECT_EQ(formatter->stringFromDate(*startOfDay), "Tuesday, March 15, 2016");
}

// An unknown zone name gives nullptr from both factories instead of falling back to UTC.
TEST(NSCalendar, UnknownTimeZoneGivesNoCalendar)
{
    EXPECT_EQ(NSCalendar::calendarWithLocaleIdentifierTimeZone("en_US", "Mars/Olympus_Mons"), nullptr);
    EXPECT_EQ(NSDateFormatter::initWithLocaleIdentifierTimeZone("en_US", "Mars/Olympus_Mons"), nullptr);
}

// The same instant read in each locale's own calendar: 2559 is 2016 plus 543 in the Buddhist era,
// and 28 is the era year of the Japanese calendar that the @calendar keyword selects.
TEST(NSCalendar, LocalesBringTheirOwnCalendarSystem)
{
    const struct {
        const char* locale;
        const char* calendarIdentifier;
        NSInteger yearOf2016;
    } cases[] = {
        { "en_US", "gregorian", 2016 },
        { "th_TH", "buddhist", 2559 },
        { "ja_JP@calendar=japanese", "japanese", 28 },
    };
    for (const auto& [locale, calendarIdentifier, yearOf2016] : cases) {
        SCOPED_TRACE(locale);
        const auto calendar = NSCalendar::calendarWithLocaleIdentifierTimeZone(locale, "UTC");
        ASSERT_TRUE(calendar);
        EXPECT_EQ(calendar->calendarIdentifier(), calendarIdentifier);
        EXPECT_EQ(calendar->componentsFromDate(tuesdayNoonUTC).year(), yearOf2016);
    }
}

// currentCalendar reads the environment at each call, so the first block sees Thai and Bangkok.
// After that block ends, the second call sees the New York zone and, with no locale variable
// given, falls back to en_US and Gregorian.
TEST(NSCalendar, CurrentCalendarFollowsTheEnvironmentOfEachCall)
{
    {
        const ScopedEnvironment environment { { "LC_ALL", nullptr }, { "LC_TIME", nullptr }, { "LANG", "th_TH.UTF-8" },
            { "TZ", "Asia/Bangkok" } };
        const auto calendar = NSCalendar::currentCalendar();
        EXPECT_EQ(calendar->localeIdentifier(), "th_TH");
        EXPECT_EQ(calendar->calendarIdentifier(), "buddhist");
        EXPECT_EQ(calendar->timeZoneIdentifier(), "Asia/Bangkok");
    }
    const ScopedEnvironment environment { { "LC_ALL", nullptr }, { "LC_TIME", nullptr }, { "LANG", nullptr },
        { "TZ", "America/New_York" } };
    const auto calendar = NSCalendar::currentCalendar();
    EXPECT_EQ(calendar->localeIdentifier(), "en_US");
    EXPECT_EQ(calendar->calendarIdentifier(), "gregorian");
    EXPECT_EQ(calendar->timeZoneIdentifier(), "America/New_York");
}

// The encoding suffix after '.' is dropped. The @latin and @cyrillic modifiers become script
// subtags, @euro is dropped, and an @calendar keyword is kept. C, C.UTF-8, POSIX and the empty
// string all become en_US.
TEST(DateLocale, PosixValuesBecomeICULocaleIdentifiers)
{
    const struct {
        const char* posix;
        const char* expected;
    } cases[] = {
        { "de_DE.UTF-8", "de_DE" },
        { "ru_RU", "ru_RU" },
        { "fr", "fr" },
        { "sr_RS.UTF-8@latin", "sr_Latn_RS" },
        { "sr@cyrillic", "sr_Cyrl" },
        { "de_DE@euro", "de_DE" },
        { "ja_JP.UTF-8@calendar=japanese", "ja_JP@calendar=japanese" },
        { "C", "en_US" },
        { "C.UTF-8", "en_US" },
        { "POSIX", "en_US" },
        { "", "en_US" },
    };
    for (const auto& [posix, expected] : cases) {
        EXPECT_EQ(NSLocale::localeIdentifierFromPosix(posix), expected) << posix;
    }
}

// Rows check the order of precedence: an empty LC_ALL falls through to LC_TIME. The fourth row
// shows that "C" in LC_ALL still wins and gives en_US, even though LC_TIME is set.
TEST(DateLocale, LcAllBeatsLcTimeBeatsLang)
{
    const struct {
        const char* lcAll;
        const char* lcTime;
        const char* lang;
        const char* expected;
    } cases[] = {
        { "fr_FR.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8", "fr_FR" },
        { "", "de_DE.UTF-8", "ru_RU.UTF-8", "de_DE" },
        { nullptr, nullptr, "ru_RU.UTF-8", "ru_RU" },
        { "C", "de_DE.UTF-8", "ru_RU.UTF-8", "en_US" },
        { nullptr, nullptr, nullptr, "en_US" },
    };
    for (const auto& [lcAll, lcTime, lang, expected] : cases) {
        const ScopedEnvironment environment { { "LC_ALL", lcAll }, { "LC_TIME", lcTime }, { "LANG", lang } };
        EXPECT_EQ(NSLocale::currentLocaleIdentifier(), expected) << expected;
    }
}

// ICU refuses locale names longer than its buffers: a name of 200 letters, a very long keyword.
TEST(UserLocale, OneICUCannotUseGivesItsRootLocaleWithOneLineOnStderr)
{
    // The regex below shows how the message quotes the value: its first 5 characters, then 35
    // more, then "...", so at most 40 characters of the value appear. Because the whole captured
    // text must be that one line, the three calls together warn only once.
    const std::string unusable[] = { std::string(200, 'a'), "de_DE.UTF-8@calendar=" + std::string(150, 'x') };
    for (const auto& value : unusable) {
        const ScopedEnvironment environment { { "LC_ALL", value.c_str() }, { "TZ", "UTC" } };
        testing::internal::CaptureStderr();
        const auto calendar = NSCalendar::currentCalendar();
        const auto again = NSCalendar::currentCalendar();
        const auto formatter = NSDateFormatter::init();
        const auto errors = testing::internal::GetCapturedStderr();

        ASSERT_TRUE(calendar && again && formatter);
        EXPECT_EQ(calendar->localeIdentifier(), "root");
        EXPECT_EQ(calendar->calendarIdentifier(), "gregorian");
        EXPECT_EQ(calendar->componentsFromDate(tuesdayNoonUTC).year(), 2016);
        EXPECT_EQ(formatter->localeIdentifier(), "root");
        formatter->setDateStyle(NSDateFormatterStyle::FullStyle);
        // The full style of ICU's root locale, which has no localized month or weekday names.
        EXPECT_EQ(formatter->stringFromDate(tuesdayNoonUTC), "2016 M03 15, Tue");
        EXPECT_THAT(errors,
            testing::MatchesRegex("astro-vane: ICU cannot make a calendar and date formats for the locale \"" + value.substr(0, 5)
                + "[^\n]{35}\\.\\.\\.\"; ICU's root locale is used instead\n"));
    }
}

// A full date style alone writes only the date; the time style stays NoStyle.
TEST(NSDateFormatter, FullDateStyleInEachLocaleHasNoTimeOfDay)
{
    const struct {
        const char* locale;
        const char* expected;
    } cases[] = {
        { "en_US", "Tuesday, March 15, 2016" },
        { "de_DE", "Dienstag, 15. März 2016" },
        { "ru_RU", "вторник, 15 марта 2016\u202Fг." }, // a narrow no-break space before "г."
        { "ja_JP", "2016年3月15日火曜日" },
        { "th_TH", "วันอังคารที่ 15 มีนาคม พ.ศ. 2559" },
    };
    for (const auto& [locale, expected] : cases) {
        const auto formatter = NSDateFormatter::initWithLocaleIdentifierTimeZone(locale, "UTC");
        ASSERT_TRUE(formatter) << locale;
        formatter->setDateStyle(NSDateFormatterStyle::FullStyle);
        EXPECT_EQ(formatter->stringFromDate(tuesdayNoonUTC), expected) << locale;
    }
}

// Both styles start at NoStyle, and then nothing at all is written. Style changes made after the
// formatter has formatted once must still affect its next call.
TEST(NSDateFormatter, StyleChangesReachAFormatterAlreadyUsed)
{
    const auto formatter = NSDateFormatter::initWithLocaleIdentifierTimeZone("en_US", "UTC");
    ASSERT_TRUE(formatter);
    EXPECT_EQ(formatter->dateStyle(), NSDateFormatterStyle::NoStyle);
    EXPECT_EQ(formatter->timeStyle(), NSDateFormatterStyle::NoStyle);
    EXPECT_EQ(formatter->stringFromDate(tuesdayNoonUTC), "");

    formatter->setDateStyle(NSDateFormatterStyle::ShortStyle);
    EXPECT_EQ(formatter->stringFromDate(tuesdayNoonUTC), "3/15/16");
    formatter->setTimeStyle(NSDateFormatterStyle::ShortStyle);
    // Only a substring is checked, because the separator between the date and the time depends on
    // ICU's data.
    EXPECT_NE(formatter->stringFromDate(tuesdayNoonUTC).find("12:00"), std::string::npos);
    formatter->setDateStyle(NSDateFormatterStyle::NoStyle);
    EXPECT_EQ(formatter->stringFromDate(tuesdayNoonUTC).find("3/15/16"), std::string::npos);
}

// LC_ALL is unset, so LC_TIME (de_DE) wins over LANG. 1458084600 is 23:30Z on March 15, which
// Tokyo's UTC+9 turns into 08:30 on March 16.
TEST(NSDateFormatter, InitTakesTheUsersLocaleAndTimeZone)
{
    const ScopedEnvironment environment { { "LC_ALL", nullptr }, { "LC_TIME", "de_DE.UTF-8" }, { "LANG", "en_US.UTF-8" },
        { "TZ", "Asia/Tokyo" } };
    const auto formatter = NSDateFormatter::init();
    ASSERT_TRUE(formatter);
    EXPECT_EQ(formatter->localeIdentifier(), "de_DE");
    formatter->setDateStyle(NSDateFormatterStyle::FullStyle);
    // 23:30 in UTC is already the next morning in Tokyo.
    EXPECT_EQ(formatter->stringFromDate(NSDate(1458084600.0)), "Mittwoch, 16. März 2016");
}
