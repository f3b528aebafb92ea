/*
 * Holds a view's border width, optional border color and corner radius as plain values; each
 * setter stores what it is given without checking.
 */
#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIColor.h"

#include <optional>

// The drawing attributes of a view; sizes in points.
class CALayer : public NSObject {
public:
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width) { borderWidth_ = width; }
    std::optional<CGColorRef> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<CGColorRef> color) { borderColor_ = color; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius) { cornerRadius_ = radius; }

private:
    double borderWidth_ = 0;
    // None means no border color has been set.
    std::optional<CGColorRef> borderColor_;
    double cornerRadius_ = 0;
};
