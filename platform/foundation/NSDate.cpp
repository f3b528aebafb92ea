/*
 * Stores seconds since 1970 as a double; date() converts the system clock's epoch duration into
 * fractional seconds.
 */
#include "platform/foundation/NSDate.h"

#include <chrono>

NSDate::NSDate(double secondsSince1970)
    : secondsSince1970_(secondsSince1970)
{
}

NSDate NSDate::date()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return NSDate(std::chrono::duration<double>(sinceEpoch).count());
}
