#pragma once

#include "platform/foundation/Runtime.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>

// A string usable as a template argument, so that a table of names can give each screen
// class a type of its own.
template <std::size_t Size>
struct FixedString {
    char text[Size];

    constexpr FixedString(const char (&literal)[Size]) { std::copy_n(literal, Size, text); }
    constexpr std::string_view view() const { return {text, Size - 1}; }
};

inline constexpr std::string_view applicationModule = "Astro_Vane";

// Registers every class of a tuple of screen classes under "Astro_Vane.<Class::className>".
template <class Base, class... Screens>
bool registerScreenClasses(std::tuple<Screens...>*)
{
    (RuntimeClass<Screens, Base>(std::string(applicationModule) + "." + std::string(Screens::className)), ...);
    return true;
}
