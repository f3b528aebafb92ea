#pragma once

#include "platform/uikit/UIViewController.h"

#include <string_view>

// What every screen gains (UIViewController(Astro_Vane)); both are also registered by name on
// UIViewController, so a tap recogniser can send "dismissKeyboard" to any screen.

// Adds a tap recogniser to the screen's view that sends "dismissKeyboard" to the screen. The
// view keeps the recogniser; every call adds one more.
void hideKeyboardWhenTappedAround(UIViewController& screen);

// Ends editing in the screen's view, with force, which hides the keyboard.
void dismissKeyboard(UIViewController& screen);

inline constexpr std::string_view dismissKeyboardSelector = "dismissKeyboard";
