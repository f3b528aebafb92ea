#include "platform/uikit/StoryboardDocument.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

// Scenes s0, s1, ... each a container of the next: the longest walk the relationship check makes.
static nlohmann::json containerChain(std::size_t scenes)
{
    auto document = nlohmann::json {{"initialScene", "s0"}, {"scenes", nlohmann::json::array()}};
    for (std::size_t index = 0; index + 1 < scenes; ++index) {
        document["scenes"].push_back({{"id", "s" + std::to_string(index)}, {"kind", "tabBarController"},
            {"relationships", {"s" + std::to_string(index + 1)}}});
    }
    document["scenes"].push_back({{"id", "s" + std::to_string(scenes - 1)}, {"kind", "viewController"}});
    return document;
}

// Checking a chain of containers: accepted up to the bound on screens made at once, refused beyond.
static void checkContainerChain(benchmark::State& state)
{
    const auto document = containerChain(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(StoryboardDocument::parse(document));
        } catch (const std::runtime_error&) {
            benchmark::ClobberMemory();
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(checkContainerChain)->Arg(1'000)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond)->Complexity();
