#pragma once

#include "cycles/SevenCyclesPages.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateComponents.h"
#include "platform/foundation/NSDateFormatter.h"

#include <array>
#include <optional>
#include <string>

// The arithmetic of the calculator: the seven cycles start at these days after the birthday,
// Sun first, counted from the birthday in this year.
inline constexpr std::array<NSInteger, SevenCyclesPages::cycleCount> cycleDayOffsets { 0, 53, 105, 157, 209, 261, 313 };
inline constexpr NSInteger calculationYear = 2016;

// Whether the day plus every offset stays within NSInteger.
bool dayFitsEveryCycle(NSInteger day);

// Sets the year, the month (none leaves it to the calendar) and, for each cycle in turn, the day
// plus its offset in the components, forms each date with the calendar and builds the result
// page from their texts. None when the calendar forms no date for one of them. The components
// keep what the last cycle left in them. The day must fit every cycle.
std::optional<std::string> sevenCyclesPage(const NSCalendar& calendar, const NSDateFormatter& formatter,
    NSDateComponents& components, std::optional<NSInteger> month, NSInteger day);
