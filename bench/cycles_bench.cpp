#include "cycles/DateFormatting.h"
#include "cycles/DecimalFieldParsing.h"
#include "cycles/SevenCyclesCalculation.h"
#include "platform/foundation/NSCalendar.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

// One calculation as the calculate button makes it: both fields parsed, seven dates formed and
// formatted, the result page built; the web view's own loading is left out. A different
// birthday each time, so that nothing is served from a cache.
static void calculateSevenCycles(benchmark::State& state)
{
    const auto calendar = NSCalendar::currentCalendar();
    const auto& formatter = fullDateFormatter();
    NSDateComponents components;
    std::array<std::string, 28> dayTexts;
    for (std::size_t index = 0; index < dayTexts.size(); ++index) {
        dayTexts[index] = std::to_string(index + 1);
    }
    const std::array<std::string, 12> monthTexts { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" };
    std::size_t iteration = 0;
    for (auto _ : state) {
        const auto month = parseDecimalInteger(monthTexts[iteration % monthTexts.size()]);
        const auto day = parseDecimalInteger(dayTexts[iteration % dayTexts.size()]);
        auto page = sevenCyclesPage(*calendar, formatter, components, month, *day);
        benchmark::DoNotOptimize(page);
        ++iteration;
    }
}
BENCHMARK(calculateSevenCycles);
