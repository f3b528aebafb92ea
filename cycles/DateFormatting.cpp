#include "cycles/DateFormatting.h"

#include <stdexcept>

std::shared_ptr<NSDateFormatter> initWithDateStyle(NSDateFormatterStyle dateStyle)
{
    auto formatter = NSDateFormatter::init();
    if (formatter) {
        formatter->setDateStyle(dateStyle);
    }
    return formatter;
}

const NSDateFormatter& fullDateFormatter()
{
    // A function-local static is initialised once, even when threads race to the first call.
    static const std::shared_ptr<NSDateFormatter> formatter = [] {
        auto made = initWithDateStyle(NSDateFormatterStyle::FullStyle);
        if (!made) {
            throw std::runtime_error("no date formatter for the user's locale");
        }
        return made;
    }();
    return *formatter;
}
