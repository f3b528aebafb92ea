#include "platform/foundation/NSCalendar.h"

#include "platform/foundation/CivilDays.h"
#include "platform/foundation/NSLocale.h"

#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include <unicode/basictz.h>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {
constexpr NSInteger nanosecondsPerMillisecond = 1'000'000;
constexpr double millisecondsPerSecond = 1000.0;
constexpr double nanosecondsPerSecond = 1e9;
constexpr double millisecondsPerDay = 86'400'000.0;
constexpr std::int32_t julianDayOf1970 = 2'440'588;

struct FieldMapping {
    std::optional<NSInteger> (NSDateComponents::*value)() const;
    UCalendarDateFields field;
    NSInteger offsetToICU;
    // How many days one unit of the field can move a date at most, in any calendar ICU has
    // (an era counts up to a Chinese cycle of sixty years; a year up to 385 days); zero for
    // the time of day, which never moves ICU's day count by itself.
    NSInteger daysPerUnit;
};

// ICU resolves conflicting fields by the most recently set ones: the day of the month goes last
// so that a year-month-day wins over week-based fields.
constexpr std::array<FieldMapping, 12> fieldMappings { {
    { &NSDateComponents::era, UCAL_ERA, 0, 60 * 385 },
    { &NSDateComponents::year, UCAL_YEAR, 0, 385 },
    { &NSDateComponents::yearForWeekOfYear, UCAL_YEAR_WOY, 0, 385 },
    { &NSDateComponents::month, UCAL_MONTH, -1, 31 },
    { &NSDateComponents::weekOfYear, UCAL_WEEK_OF_YEAR, 0, 7 },
    { &NSDateComponents::weekOfMonth, UCAL_WEEK_OF_MONTH, 0, 7 },
    { &NSDateComponents::weekday, UCAL_DAY_OF_WEEK, 0, 1 },
    { &NSDateComponents::weekdayOrdinal, UCAL_DAY_OF_WEEK_IN_MONTH, 0, 7 },
    { &NSDateComponents::day, UCAL_DATE, 0, 1 },
    { &NSDateComponents::hour, UCAL_HOUR_OF_DAY, 0, 0 },
    { &NSDateComponents::minute, UCAL_MINUTE, 0, 0 },
    { &NSDateComponents::second, UCAL_SECOND, 0, 0 },
} };

bool fitsInt32(NSInteger value)
{
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

bool setField(icu::Calendar& calendar, UCalendarDateFields field, NSInteger value)
{
    if (!fitsInt32(value)) {
        return false;
    }
    calendar.set(field, static_cast<std::int32_t>(value));
    return true;
}

bool setFields(icu::Calendar& calendar, const NSDateComponents& components)
{
    for (const auto& mapping : fieldMappings) {
        const auto value = (components.*mapping.value)();
        if (value && !(fitsInt32(*value) && setField(calendar, mapping.field, *value + mapping.offsetToICU))) {
            return false;
        }
    }
    const auto nanosecond = components.nanosecond();
    return !nanosecond || setField(calendar, UCAL_MILLISECOND, *nanosecond / nanosecondsPerMillisecond);
}

// ICU counts days in 32 bits and lets them wrap around: fields that together could move a date
// further than ICU's own range of days give a wrong date rather than an error. The fields are
// known to fit 32 bits here, so the sum cannot overflow.
bool withinICUReach(const icu::Calendar& calendar, const NSDateComponents& components)
{
    NSInteger reach = 0;
    for (const auto& mapping : fieldMappings) {
        const auto value = (components.*mapping.value)();
        if (value) {
            reach += (*value < 0 ? -*value : *value) * mapping.daysPerUnit;
        }
    }
    const auto era = components.era();
    const bool eraKnown = !era || (*era >= calendar.getMinimum(UCAL_ERA) && *era <= calendar.getMaximum(UCAL_ERA));
    return eraKnown && reach <= calendar.getMaximum(UCAL_JULIAN_DAY);
}

// ICU's own range of dates.
bool withinICURange(const icu::Calendar& calendar, UDate milliseconds)
{
    const auto millisecondsOf = [](std::int32_t julianDay) { return (static_cast<double>(julianDay) - julianDayOf1970) * millisecondsPerDay; };
    return milliseconds >= millisecondsOf(calendar.getMinimum(UCAL_JULIAN_DAY))
        && milliseconds < millisecondsOf(calendar.getMaximum(UCAL_JULIAN_DAY)) + millisecondsPerDay;
}

std::optional<NSInteger> fieldOf(const icu::Calendar& calendar, UCalendarDateFields field, NSInteger offsetFromICU = 0)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t value = calendar.get(field, status);
    return U_SUCCESS(status) ? std::optional<NSInteger>(value + offsetFromICU) : std::nullopt;
}

// Only a year, a month in 1...12 and a day, or less: nothing for ICU to resolve or carry.
bool isPlainGregorianDay(const NSDateComponents& components)
{
    NSDateComponents others = components;
    others.setYear(std::nullopt);
    others.setMonth(std::nullopt);
    others.setDay(std::nullopt);
    others.setQuarter(std::nullopt);
    const auto month = components.month().value_or(1);
    return components.year() && month >= 1 && month <= 12 && others == NSDateComponents();
}

const icu::BasicTimeZone* gregorianZoneOf(const icu::Calendar& calendar)
{
    const bool defaultWallTimes = calendar.getRepeatedWallTimeOption() == UCAL_WALLTIME_LAST
        && calendar.getSkippedWallTimeOption() == UCAL_WALLTIME_LAST;
    if (!CivilDays::isICUGregorian(calendar) || !calendar.isLenient() || !defaultWallTimes) {
        return nullptr;
    }
    return dynamic_cast<const icu::BasicTimeZone*>(&calendar.getTimeZone());
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string converted;
    return text.toUTF8String(converted);
}
}

NSCalendar::NSCalendar(ConstructionKey, std::unique_ptr<icu::Calendar> calendar, std::string localeIdentifier)
    : calendar_(std::move(calendar))
    , localeIdentifier_(std::move(localeIdentifier))
    , gregorianZone_(gregorianZoneOf(*calendar_))
{
}

NSCalendar::~NSCalendar() = default;

std::shared_ptr<NSCalendar> NSCalendar::currentCalendar()
{
    // A fresh host zone each time: ICU's default zone is read once, TZ may change since.
    const auto localeIdentifier = NSLocale::currentLocaleIdentifier();
    auto calendar = make(localeIdentifier, std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone()));
    if (!calendar) {
        throw std::runtime_error("ICU cannot make a calendar of locale " + localeIdentifier);
    }
    return calendar;
}

std::shared_ptr<NSCalendar> NSCalendar::calendarWithLocaleIdentifierTimeZone(std::string locale, std::string timeZoneId)
{
    std::unique_ptr<icu::TimeZone> timeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZoneId)));
    if (!timeZone || *timeZone == icu::TimeZone::getUnknown()) {
        return nullptr;
    }
    return make(std::move(locale), std::move(timeZone));
}

std::shared_ptr<NSCalendar> NSCalendar::make(std::string localeIdentifier, std::unique_ptr<icu::TimeZone> timeZone)
{
    const icu::Locale locale = icu::Locale::createFromName(localeIdentifier.c_str());
    if (locale.isBogus() || !timeZone) {
        return nullptr;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(timeZone.release(), locale, status));
    if (U_FAILURE(status) || !calendar) {
        return nullptr;
    }
    calendar->setLenient(true);
    return std::make_shared<NSCalendar>(ConstructionKey(), std::move(calendar), NSLocale::identifierFromICUName(locale.getName()));
}

std::string NSCalendar::calendarIdentifier() const
{
    const std::lock_guard lock(mutex_);
    return calendar_->getType();
}

std::string NSCalendar::timeZoneIdentifier() const
{
    const std::lock_guard lock(mutex_);
    icu::UnicodeString identifier;
    return utf8(calendar_->getTimeZone().getID(identifier));
}

std::optional<NSDate> NSCalendar::dateFromComponents(const NSDateComponents& components) const
{
    const std::lock_guard lock(mutex_);
    if (const auto startOfDay = gregorianStartOfDay(components)) {
        return startOfDay;
    }
    calendar_->clear();
    if (!setFields(*calendar_, components) || !withinICUReach(*calendar_, components)) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UDate milliseconds = calendar_->getTime(status);
    if (U_FAILURE(status) || !withinICURange(*calendar_, milliseconds)) {
        return std::nullopt;
    }
    const auto subMillisecond = static_cast<double>(components.nanosecond().value_or(0) % nanosecondsPerMillisecond);
    return NSDate(milliseconds / millisecondsPerSecond + subMillisecond / nanosecondsPerSecond);
}

// ICU's answer for a day in the years where its lenient Gregorian calendar is proleptic: the day
// counted from the first of the month, its local midnight turned into UTC as ICU does (a skipped
// midnight counts in the offset from before the change, a repeated one in the offset after it).
// None where ICU must answer.
std::optional<NSDate> NSCalendar::gregorianStartOfDay(const NSDateComponents& components) const
{
    constexpr NSInteger daysInICUSpan = CivilDays::lastICUDay - CivilDays::firstICUDay;
    if (gregorianZone_ == nullptr || !isPlainGregorianDay(components)) {
        return std::nullopt;
    }
    // Bounds that keep the count small; the day it reaches decides.
    const NSInteger year = *components.year();
    const NSInteger day = components.day().value_or(1);
    if (year < CivilDays::firstICUYear || year > CivilDays::lastICUYear || day < -daysInICUSpan || day > daysInICUSpan) {
        return std::nullopt;
    }
    const auto days = CivilDays::daysFromCivil(year, static_cast<int>(components.month().value_or(1)), 1) + day - 1;
    if (days < CivilDays::firstICUDay || days > CivilDays::lastICUDay) {
        return std::nullopt;
    }
    const UDate localMidnight = static_cast<double>(days) * CivilDays::millisecondsPerDay;
    std::int32_t rawOffset = 0;
    std::int32_t daylightOffset = 0;
    UErrorCode status = U_ZERO_ERROR;
    gregorianZone_->getOffsetFromLocal(localMidnight, UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_LATTER, rawOffset, daylightOffset, status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return NSDate((localMidnight - (rawOffset + daylightOffset)) / millisecondsPerSecond);
}

NSDateComponents NSCalendar::componentsFromDate(const NSDate& date) const
{
    const std::lock_guard lock(mutex_);
    NSDateComponents components;
    UErrorCode status = U_ZERO_ERROR;
    calendar_->setTime(date.timeIntervalSince1970() * millisecondsPerSecond, status);
    if (U_FAILURE(status)) {
        return components;
    }
    components.setEra(fieldOf(*calendar_, UCAL_ERA));
    components.setYear(fieldOf(*calendar_, UCAL_YEAR));
    components.setMonth(fieldOf(*calendar_, UCAL_MONTH, 1));
    components.setDay(fieldOf(*calendar_, UCAL_DATE));
    components.setHour(fieldOf(*calendar_, UCAL_HOUR_OF_DAY));
    components.setMinute(fieldOf(*calendar_, UCAL_MINUTE));
    components.setSecond(fieldOf(*calendar_, UCAL_SECOND));
    components.setWeekday(fieldOf(*calendar_, UCAL_DAY_OF_WEEK));
    return components;
}
