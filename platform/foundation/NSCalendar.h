#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateComponents.h"
#include "platform/foundation/NSObject.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class BasicTimeZone;
class Calendar;
class TimeZone;
U_NAMESPACE_END

// A calendar system of a locale in a time zone, on ICU. Safe to share between threads.
class NSCalendar : public NSObject {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    // A new calendar each call: the user's locale (NSLocale, ICU's root locale when ICU cannot
    // use the user's), that locale's own calendar system (th_TH is Buddhist, "@calendar=" is
    // honoured) and the TZ time zone as they are now. Throws std::runtime_error if ICU cannot
    // make even that (its data is missing).
    static std::shared_ptr<NSCalendar> currentCalendar();
    // None for an unknown time zone or a locale or calendar that ICU cannot make.
    static std::shared_ptr<NSCalendar> calendarWithLocaleIdentifierTimeZone(std::string locale, std::string timeZoneId);

    NSCalendar(ConstructionKey, std::unique_ptr<icu::Calendar> calendar, std::string localeIdentifier);
    ~NSCalendar() override;

    // ICU's name of the calendar system: "gregorian", "buddhist", "japanese"...
    std::string calendarIdentifier() const;
    std::string localeIdentifier() const { return localeIdentifier_; }
    std::string timeZoneIdentifier() const;

    // Leniently: a day past the month's end carries into the following months and years, a month
    // outside 1...12 into other years. Undefined fields keep the calendar's defaults (January, the
    // first of the month, midnight in the calendar's time zone); quarter is ignored. None when a
    // value does not fit ICU's 32-bit fields, when the fields together reach further than ICU's
    // range of days (its arithmetic would wrap around), for a date outside that range, for an
    // era the calendar does not have, or when ICU fails.
    std::optional<NSDate> dateFromComponents(const NSDateComponents& components) const;
    // Era, year, month, day, hour, minute, second and weekday of the date in this calendar;
    // all undefined for a date ICU cannot place.
    NSDateComponents componentsFromDate(const NSDate& date) const;

private:
    static std::shared_ptr<NSCalendar> make(std::string localeIdentifier, std::unique_ptr<icu::TimeZone> timeZone);

    std::optional<NSDate> gregorianStartOfDay(const NSDateComponents& components) const;

    // ICU calendars keep state between calls; every use holds the mutex.
    mutable std::mutex mutex_;
    std::unique_ptr<icu::Calendar> calendar_;
    std::string localeIdentifier_;
    // The calendar's zone (kept for the calendar's life) when the calendar is ICU's Gregorian one
    // with its default handling of skipped and repeated local times: then the start of a plain
    // day is counted here, without ICU's field resolution.
    const icu::BasicTimeZone* gregorianZone_ = nullptr;
};
