#pragma once

#include "platform/foundation/NSDateFormatter.h"

#include <memory>

// NSDateFormatter's initializer of this application (NSDateFormatter(Astro_Vane)): the plain
// init, then the date style; none when init gives none. The time style stays at no style.
std::shared_ptr<NSDateFormatter> initWithDateStyle(NSDateFormatterStyle dateStyle);

// The one formatter of the process for the calculator's dates: the full date style, no time, the
// user's locale, calendar and time zone as they are at its first use. Made once, on the first
// call from whichever thread. Throws std::runtime_error if ICU cannot make it for the user's
// locale (a later call tries again).
const NSDateFormatter& fullDateFormatter();
