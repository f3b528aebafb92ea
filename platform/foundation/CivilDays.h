#pragma once

#include <cstdint>
#include <cstring>

#include <unicode/gregocal.h>

// Dates of the proleptic Gregorian calendar and their count of days from 1970-01-01, after Howard
// Hinnant's public-domain algorithms: the year counts from March, so that the leap day falls at
// its end, and 400-year eras of 146097 days repeat exactly.
namespace CivilDays {

struct CivilDate {
    std::int64_t year;
    int month; // 1...12
    int day; // 1...31
    bool operator==(const CivilDate&) const = default;
};

constexpr std::int64_t daysPerEra = 146'097;
constexpr std::int64_t daysFromEraStartTo1970 = 719'468; // 0000-03-01 to 1970-01-01

constexpr std::int64_t floorDivide(std::int64_t value, std::int64_t divisor)
{
    return value >= 0 ? value / divisor : -((-value - 1) / divisor) - 1;
}

constexpr std::int64_t daysFromCivil(std::int64_t year, int month, int day)
{
    const std::int64_t marchYear = month <= 2 ? year - 1 : year;
    const std::int64_t era = floorDivide(marchYear, 400);
    const std::int64_t yearOfEra = marchYear - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * daysPerEra + dayOfEra - daysFromEraStartTo1970;
}

constexpr CivilDate civilFromDays(std::int64_t days)
{
    const std::int64_t shifted = days + daysFromEraStartTo1970;
    const std::int64_t era = floorDivide(shifted, daysPerEra);
    const std::int64_t dayOfEra = shifted - era * daysPerEra;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    return { yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day };
}

// 1 is Sunday, 7 Saturday, as ICU counts; 1970-01-01 was a Thursday.
constexpr int weekdayFromDays(std::int64_t days)
{
    return static_cast<int>(days + 4 - floorDivide(days + 4, 7) * 7) + 1;
}

constexpr double millisecondsPerDay = 86'400'000.0;

// The days on which ICU's Gregorian calendar counts as these functions do: from 1600, well after
// its switch from the Julian calendar in 1582, to 9999, the last year of four digits.
constexpr std::int64_t firstICUYear = 1600;
constexpr std::int64_t lastICUYear = 9999;
constexpr std::int64_t firstICUDay = daysFromCivil(firstICUYear, 1, 1);
constexpr std::int64_t lastICUDay = daysFromCivil(lastICUYear, 12, 31);

// Whether the calendar is ICU's plain Gregorian one (Buddhist and Japanese calendars are
// Gregorian calendars with other years) and has switched from the Julian calendar by 1600.
inline bool isICUGregorian(const icu::Calendar& calendar)
{
    const auto* gregorian = dynamic_cast<const icu::GregorianCalendar*>(&calendar);
    return gregorian != nullptr && std::strcmp(gregorian->getType(), "gregorian") == 0
        && gregorian->getGregorianChange() < static_cast<double>(firstICUDay) * millisecondsPerDay;
}

static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(daysFromCivil(2000, 3, 1) == 11'017);
static_assert(civilFromDays(-1) == CivilDate { 1969, 12, 31 });
static_assert(civilFromDays(11'016) == CivilDate { 2000, 2, 29 });
static_assert(weekdayFromDays(0) == 5 && weekdayFromDays(-4) == 1 && weekdayFromDays(-5) == 7);

}
