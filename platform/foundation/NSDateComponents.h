/*
 * A plain value type of fourteen optional calendar fields with one getter and one setter each; it
 * holds no calendar, so the same components can be read by any NSCalendar, and copies compare
 * field by field.
 */
#pragma once

#include "platform/foundation/NSObject.h"

#include <optional>

// Calendar fields of a date, each one undefined until set; months and weekdays count from 1
// (weekday 1 is Sunday). What they mean depends on the calendar that reads them.
class NSDateComponents {
public:
    std::optional<NSInteger> era() const { return era_; }
    std::optional<NSInteger> year() const { return year_; }
    std::optional<NSInteger> month() const { return month_; }
    std::optional<NSInteger> day() const { return day_; }
    std::optional<NSInteger> hour() const { return hour_; }
    std::optional<NSInteger> minute() const { return minute_; }
    std::optional<NSInteger> second() const { return second_; }
    std::optional<NSInteger> nanosecond() const { return nanosecond_; }
    std::optional<NSInteger> weekday() const { return weekday_; }
    std::optional<NSInteger> weekdayOrdinal() const { return weekdayOrdinal_; }
    std::optional<NSInteger> quarter() const { return quarter_; }
    std::optional<NSInteger> weekOfMonth() const { return weekOfMonth_; }
    std::optional<NSInteger> weekOfYear() const { return weekOfYear_; }
    std::optional<NSInteger> yearForWeekOfYear() const { return yearForWeekOfYear_; }

    void setEra(std::optional<NSInteger> era);
    void setYear(std::optional<NSInteger> year);
    void setMonth(std::optional<NSInteger> month);
    void setDay(std::optional<NSInteger> day);
    void setHour(std::optional<NSInteger> hour);
    void setMinute(std::optional<NSInteger> minute);
    void setSecond(std::optional<NSInteger> second);
    void setNanosecond(std::optional<NSInteger> nanosecond);
    void setWeekday(std::optional<NSInteger> weekday);
    void setWeekdayOrdinal(std::optional<NSInteger> weekdayOrdinal);
    void setQuarter(std::optional<NSInteger> quarter);
    void setWeekOfMonth(std::optional<NSInteger> weekOfMonth);
    void setWeekOfYear(std::optional<NSInteger> weekOfYear);
    void setYearForWeekOfYear(std::optional<NSInteger> yearForWeekOfYear);

    // Compares all fourteen fields: an undefined field differs from one set to 0, and comparing
    // against a default-constructed object tells whether every field is undefined, as NSCalendar
    // does after clearing the fields it handles itself.
    bool operator==(const NSDateComponents&) const = default;

private:
    // Every field starts undefined, so a default-constructed value has nothing set.
    std::optional<NSInteger> era_;
    std::optional<NSInteger> year_;
    std::optional<NSInteger> month_;
    std::optional<NSInteger> day_;
    std::optional<NSInteger> hour_;
    std::optional<NSInteger> minute_;
    std::optional<NSInteger> second_;
    // NSCalendar passes nanosecond / 1,000,000 to ICU's millisecond field and adds the remainder
    // as a fraction of a second: 1,500,000 gives 1 ms plus 500,000 ns.
    std::optional<NSInteger> nanosecond_;
    std::optional<NSInteger> weekday_;
    std::optional<NSInteger> weekdayOrdinal_;
    std::optional<NSInteger> quarter_;
    std::optional<NSInteger> weekOfMonth_;
    std::optional<NSInteger> weekOfYear_;
    std::optional<NSInteger> yearForWeekOfYear_;
};
