#pragma once

#include <string>
#include <string_view>

// The text as Pango markup that shows it literally (libadwaita titles are markup).
std::string escapedMarkup(std::string_view text);
