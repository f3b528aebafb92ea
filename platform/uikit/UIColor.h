/*
 * Declares a colour object holding red, green, blue and alpha as plain doubles, comparable
 * component by component. The value type defaults to opaque black.
 */
#pragma once

#include "platform/foundation/NSObject.h"

#include <memory>

struct CGColorRef {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const CGColorRef&) const = default;
};

class UIColor : public NSObject {
public:
    UIColor(double red, double green, double blue, double alpha);

    static std::shared_ptr<UIColor> whiteColor();
    CGColorRef CGColor() const { return color_; }

private:
    CGColorRef color_;
};
