#pragma once

#include "platform/foundation/GregorianDatePattern.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSObject.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class DateFormat;
class TimeZone;
U_NAMESPACE_END

enum class NSDateFormatterStyle { NoStyle = 0, ShortStyle = 1, MediumStyle = 2, LongStyle = 3, FullStyle = 4 };

// Formats dates in a locale's own style and calendar system, on ICU. The locale and time zone
// are fixed when the formatter is created. Safe to share between threads.
class NSDateFormatter : public NSObject {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    // The user's locale (NSLocale, ICU's root locale when ICU cannot use the user's) and the TZ
    // time zone as they are now; none if ICU cannot make them.
    static std::shared_ptr<NSDateFormatter> init();
    // None for an unknown time zone or a locale ICU cannot make.
    static std::shared_ptr<NSDateFormatter> initWithLocaleIdentifierTimeZone(std::string locale, std::string timeZoneId);

    NSDateFormatter(ConstructionKey, std::string localeIdentifier, std::unique_ptr<icu::TimeZone> timeZone);
    ~NSDateFormatter() override;

    NSDateFormatterStyle dateStyle() const;
    void setDateStyle(NSDateFormatterStyle style);
    NSDateFormatterStyle timeStyle() const;
    void setTimeStyle(NSDateFormatterStyle style);

    std::string localeIdentifier() const { return localeIdentifier_; }

    // UTF-8; empty when both styles are NoStyle. Throws std::runtime_error if ICU has no format
    // for the styles (its locale data is missing).
    std::string stringFromDate(const NSDate& date) const;

private:
    static std::shared_ptr<NSDateFormatter> make(std::string localeIdentifier, std::unique_ptr<icu::TimeZone> timeZone);

    const icu::DateFormat& format() const;

    // ICU formats keep state between calls; every use holds the mutex.
    mutable std::mutex mutex_;
    std::string localeIdentifier_;
    std::unique_ptr<icu::TimeZone> timeZone_;
    NSDateFormatterStyle dateStyle_ = NSDateFormatterStyle::NoStyle;
    NSDateFormatterStyle timeStyle_ = NSDateFormatterStyle::NoStyle;
    // Built on first use after a style change, with the pattern compiled where it can be.
    mutable std::unique_ptr<icu::DateFormat> format_;
    mutable std::optional<GregorianDatePattern> gregorianPattern_;
};
