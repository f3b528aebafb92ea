/*
 * Formats dates in a fixed locale and time zone through an ICU date format that is built lazily
 * from the date and time styles and cached together with a compiled GregorianDatePattern. Changing
 * a style drops both caches; the next stringFromDate rebuilds them under the same mutex, tries the
 * pattern first and falls back to ICU when the pattern gives none.
 */
#include "platform/foundation/NSDateFormatter.h"

#include "platform/foundation/NSLocale.h"

#include <stdexcept>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {
constexpr double millisecondsPerSecond = 1000.0;

// NoStyle and any value outside the enumeration map to kNone, which makes ICU leave out that half
// of the text.
icu::DateFormat::EStyle icuStyle(NSDateFormatterStyle style)
{
    switch (style) {
    case NSDateFormatterStyle::ShortStyle:
        return icu::DateFormat::kShort;
    case NSDateFormatterStyle::MediumStyle:
        return icu::DateFormat::kMedium;
    case NSDateFormatterStyle::LongStyle:
        return icu::DateFormat::kLong;
    case NSDateFormatterStyle::FullStyle:
        return icu::DateFormat::kFull;
    case NSDateFormatterStyle::NoStyle:
        break;
    }
    return icu::DateFormat::kNone;
}
}

NSDateFormatter::NSDateFormatter(ConstructionKey, std::string localeIdentifier, std::unique_ptr<icu::TimeZone> timeZone)
    : localeIdentifier_(std::move(localeIdentifier))
    , timeZone_(std::move(timeZone))
{
}

NSDateFormatter::~NSDateFormatter() = default;

std::shared_ptr<NSDateFormatter> NSDateFormatter::init()
{
    // detectHostTimeZone reads TZ now; ICU's default zone would keep the one of the first call.
    return make(NSLocale::currentLocaleIdentifier(), std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone()));
}

std::shared_ptr<NSDateFormatter> NSDateFormatter::initWithLocaleIdentifierTimeZone(std::string locale, std::string timeZoneId)
{
    std::unique_ptr<icu::TimeZone> timeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZoneId)));
    // ICU returns its unknown zone rather than null for an unrecognised identifier, so both are
    // refused.
    if (!timeZone || *timeZone == icu::TimeZone::getUnknown()) {
        return nullptr;
    }
    return make(std::move(locale), std::move(timeZone));
}

std::shared_ptr<NSDateFormatter> NSDateFormatter::make(std::string localeIdentifier, std::unique_ptr<icu::TimeZone> timeZone)
{
    const icu::Locale locale = icu::Locale::createFromName(localeIdentifier.c_str());
    if (locale.isBogus() || !timeZone) {
        return nullptr;
    }
    // The stored identifier is derived from ICU's parsed locale name rather than the caller's
    // text.
    return std::make_shared<NSDateFormatter>(ConstructionKey(), NSLocale::identifierFromICUName(locale.getName()), std::move(timeZone));
}

NSDateFormatterStyle NSDateFormatter::dateStyle() const
{
    const std::lock_guard lock(mutex_);
    return dateStyle_;
}

void NSDateFormatter::setDateStyle(NSDateFormatterStyle style)
{
    const std::lock_guard lock(mutex_);
    // Setting the same style keeps the cached format and pattern.
    if (style != dateStyle_) {
        dateStyle_ = style;
        format_.reset();
        gregorianPattern_.reset();
    }
}

NSDateFormatterStyle NSDateFormatter::timeStyle() const
{
    const std::lock_guard lock(mutex_);
    return timeStyle_;
}

void NSDateFormatter::setTimeStyle(NSDateFormatterStyle style)
{
    const std::lock_guard lock(mutex_);
    if (style != timeStyle_) {
        timeStyle_ = style;
        format_.reset();
        gregorianPattern_.reset();
    }
}

std::string NSDateFormatter::stringFromDate(const NSDate& date) const
{
    const std::lock_guard lock(mutex_);
    // With both halves off the result is empty and no ICU format is made.
    if (dateStyle_ == NSDateFormatterStyle::NoStyle && timeStyle_ == NSDateFormatterStyle::NoStyle) {
        return {};
    }
    // Must come before the pattern check: format() is what builds format_ and compiles
    // gregorianPattern_ on first use.
    const icu::DateFormat& icuFormat = format();
    const UDate milliseconds = date.timeIntervalSince1970() * millisecondsPerSecond;
    if (gregorianPattern_) {
        // None, for a date outside the pattern's years, falls through to ICU.
        if (auto text = gregorianPattern_->format(milliseconds, icuFormat.getTimeZone())) {
            return std::move(*text);
        }
    }
    icu::UnicodeString formatted;
    icuFormat.format(milliseconds, formatted);
    std::string utf8;
    return formatted.toUTF8String(utf8);
}

const icu::DateFormat& NSDateFormatter::format() const
{
    // Mutates the mutable caches without locking and relies on the caller holding mutex_, as
    // stringFromDate does.
    if (!format_) {
        const icu::Locale locale = icu::Locale::createFromName(localeIdentifier_.c_str());
        format_.reset(icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle_), icuStyle(timeStyle_), locale));
        if (!format_) {
            throw std::runtime_error("ICU has no date format for locale " + localeIdentifier_);
        }
        format_->setTimeZone(*timeZone_);
        // Compiled after the zone is set, from the finished format; none leaves gregorianPattern_
        // empty so every call goes through ICU.
        gregorianPattern_ = GregorianDatePattern::compile(*format_);
    }
    return *format_;
}
