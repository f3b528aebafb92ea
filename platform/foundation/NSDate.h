#pragma once

#include <compare>

// A point in time, as seconds since 1970-01-01T00:00:00Z.
class NSDate {
public:
    static NSDate date();

    explicit NSDate(double secondsSince1970);

    double timeIntervalSince1970() const { return secondsSince1970_; }

    bool operator==(const NSDate&) const = default;
    auto operator<=>(const NSDate&) const = default;

private:
    double secondsSince1970_;
};
