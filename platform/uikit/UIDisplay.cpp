/*
 * Owns the single installed display; installing again destroys the previous one, and installed
 * lends a non-owning pointer.
 */
#include "platform/uikit/UIDisplay.h"

namespace {
std::unique_ptr<UIDisplay>& installedDisplay()
{
    static std::unique_ptr<UIDisplay> display;
    return display;
}
}

void UIDisplay::install(std::unique_ptr<UIDisplay> display)
{
    installedDisplay() = std::move(display);
}

UIDisplay* UIDisplay::installed()
{
    return installedDisplay().get();
}
