/*
 * Turns a birth month and day into the seven cycle dates of the calculation year, formats each
 * with the shared formatter and hands the texts to the page builder.
 */
#include "cycles/SevenCyclesCalculation.h"

#include <limits>

bool dayFitsEveryCycle(NSInteger day)
{
    return day <= std::numeric_limits<NSInteger>::max() - cycleDayOffsets.back();
}

std::optional<std::string> sevenCyclesPage(const NSCalendar& calendar, const NSDateFormatter& formatter,
    NSDateComponents& components, std::optional<NSInteger> month, NSInteger day)
{
    components.setYear(calculationYear);
    components.setMonth(month);
    components.setDay(day);
    std::array<std::string, SevenCyclesPages::cycleCount> dateTexts;
    for (std::size_t cycle = 0; cycle < cycleDayOffsets.size(); ++cycle) {
        // Each day is the birth day plus that cycle's offset within the set month, e.g. day 3
        // gives 3, 56, 108, ..., 316, left to the calendar to resolve.
        components.setDay(day + cycleDayOffsets[cycle]);
        const auto date = calendar.dateFromComponents(components);
        if (!date) {
            return std::nullopt;
        }
        dateTexts[cycle] = formatter.stringFromDate(*date);
    }
    return SevenCyclesPages::resultPage(dateTexts);
}
