#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// The two pages that the calculator builds itself and shows without a base URL.
namespace SevenCyclesPages {

// Sun, Moon, Mars, Mercury, Jupiter, Venus, Saturn.
inline constexpr std::size_t cycleCount = 7;

// The opening that both pages share.
std::string_view pageHead();
// The fixed text around the dates: before the Sun date, between each two dates, after Saturn's.
const std::array<std::string_view, cycleCount + 1>& resultSegments();
std::string_view errorPage();

// The result page: the date texts, Sun first, each right after its "Starts at ", as they are.
std::string resultPage(const std::array<std::string, cycleCount>& dateTexts);

}
