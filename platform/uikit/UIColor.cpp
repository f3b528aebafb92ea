/*
 * Stores the four components unchanged; white is all ones, fully opaque.
 */
#include "platform/uikit/UIColor.h"

UIColor::UIColor(double red, double green, double blue, double alpha)
    : color_ {red, green, blue, alpha}
{
}

std::shared_ptr<UIColor> UIColor::whiteColor()
{
    return std::make_shared<UIColor>(1.0, 1.0, 1.0, 1.0);
}
