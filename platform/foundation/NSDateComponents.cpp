/*
 * Setters store each value exactly as given, with no range check: a month of 13 or a day of 0
 * stays for the calendar to resolve, and none makes the field undefined again.
 */
#include "platform/foundation/NSDateComponents.h"

void NSDateComponents::setEra(std::optional<NSInteger> era)
{
    era_ = era;
}

void NSDateComponents::setYear(std::optional<NSInteger> year)
{
    year_ = year;
}

void NSDateComponents::setMonth(std::optional<NSInteger> month)
{
    month_ = month;
}

void NSDateComponents::setDay(std::optional<NSInteger> day)
{
    day_ = day;
}

void NSDateComponents::setHour(std::optional<NSInteger> hour)
{
    hour_ = hour;
}

void NSDateComponents::setMinute(std::optional<NSInteger> minute)
{
    minute_ = minute;
}

void NSDateComponents::setSecond(std::optional<NSInteger> second)
{
    second_ = second;
}

// NSCalendar turns this into whole milliseconds by division and adds the remainder below a
// millisecond to the resulting seconds.
void NSDateComponents::setNanosecond(std::optional<NSInteger> nanosecond)
{
    nanosecond_ = nanosecond;
}

void NSDateComponents::setWeekday(std::optional<NSInteger> weekday)
{
    weekday_ = weekday;
}

void NSDateComponents::setWeekdayOrdinal(std::optional<NSInteger> weekdayOrdinal)
{
    weekdayOrdinal_ = weekdayOrdinal;
}

// Stored and compared, but NSCalendar's date resolution does not read it.
void NSDateComponents::setQuarter(std::optional<NSInteger> quarter)
{
    quarter_ = quarter;
}

void NSDateComponents::setWeekOfMonth(std::optional<NSInteger> weekOfMonth)
{
    weekOfMonth_ = weekOfMonth;
}

void NSDateComponents::setWeekOfYear(std::optional<NSInteger> weekOfYear)
{
    weekOfYear_ = weekOfYear;
}

void NSDateComponents::setYearForWeekOfYear(std::optional<NSInteger> yearForWeekOfYear)
{
    yearForWeekOfYear_ = yearForWeekOfYear;
}
