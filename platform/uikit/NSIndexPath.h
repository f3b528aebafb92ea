#pragma once

#include "platform/foundation/NSObject.h"

#include <compare>

// A row of a table: its section and its row within the section, both signed.
struct NSIndexPath {
    NSInteger section = 0;
    NSInteger row = 0;

    static NSIndexPath indexPathForRowInSection(NSInteger row, NSInteger section) { return {section, row}; }
    auto operator<=>(const NSIndexPath&) const = default;
};
