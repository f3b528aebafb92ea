#include "platform/foundation/NSDescription.h"
#include "platform/foundation/Runtime.h"
#include "platform/services/PushPayload.h"
#include "platform/uikit/UIStoryboard.h"
#include "reading/PageReaderViewController.h"

#include <benchmark/benchmark.h>

// The cost of one tap into the main tab screen: every tab, navigation controller and root screen.
static void instantiateMainTabs(benchmark::State& state)
{
    const auto storyboard = UIStoryboard::storyboardWithNameBundle("Main", nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(storyboard->instantiateViewControllerWithIdentifier("MainVC"));
    }
}
BENCHMARK(instantiateMainTabs);

static void loadMainStoryboard(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(UIStoryboard::storyboardWithNameBundle("Main", nullptr));
    }
}
BENCHMARK(loadMainStoryboard);

// Opening a reader: created by name, outlet connected, page requested.
static void openReader(benchmark::State& state)
{
    for (auto _ : state) {
        NSCoder coder;
        const auto reader = std::dynamic_pointer_cast<PageReaderViewController>(
            Runtime::shared().instantiate("Astro_Vane.Sagittarius2016NovemberViewController", coder));
        const auto webView = std::make_shared<WKWebView>();
        reader->setWebView(webView);
        reader->view();
        benchmark::DoNotOptimize(webView->lastLoad());
    }
}
BENCHMARK(openReader);

static void describePayload(benchmark::State& state)
{
    const auto payload = nlohmann::json::parse(
        R"({"gcm.message_id":"0:1476543210123456%abcdef","aps":{"alert":{"title":"Full moon","body":"Tonight\u001b[2J"},"badge":1},"sign":"aries"})");
    for (auto _ : state) {
        benchmark::DoNotOptimize(describeValue(payload));
    }
}
BENCHMARK(describePayload);

// The costliest payloads that push messaging lets through, 1 MiB each: long strings at the
// deepest nesting, and short array items as deep as their description stays within bounds.
static std::string costliestAcceptedPayload(bool wide)
{
    const std::size_t levels = wide ? 6 : PushPayload::maximumDepth - 1;
    std::string text;
    for (std::size_t level = 0; level < levels; ++level) {
        text += R"({"a":)";
    }
    text += "[";
    while (text.size() < PushPayload::maximumBytes - 256) {
        text += wide ? "0," : R"("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",)";
    }
    text += "0]" + std::string(levels, '}');
    return text;
}

static void describeLargestPayload(benchmark::State& state)
{
    const auto bytes = costliestAcceptedPayload(state.range(0) != 0);
    const auto payload = std::get<NSDictionary>(PushPayload::parse(bytes));
    std::size_t length = 0;
    for (auto _ : state) {
        length = describeValue(payload).size();
    }
    state.counters["input_bytes"] = static_cast<double>(bytes.size());
    state.counters["output_bytes"] = static_cast<double>(length);
}
BENCHMARK(describeLargestPayload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 1 MiB of empty arrays 61 deep: read, then refused because it would print some 160 MiB.
static void refuseTooLargeToPrint(benchmark::State& state)
{
    std::string bytes = R"({"a":)" + std::string(60, '[') + "[]";
    while (bytes.size() < PushPayload::maximumBytes - 64) {
        bytes += ",[]";
    }
    bytes += std::string(60, ']') + "}";
    for (auto _ : state) {
        benchmark::DoNotOptimize(PushPayload::parse(bytes));
    }
}
BENCHMARK(refuseTooLargeToPrint)->Unit(benchmark::kMillisecond);

static void refuseDeepPayload(benchmark::State& state)
{
    const std::string bytes = std::string(static_cast<std::size_t>(state.range(0)), '[');
    for (auto _ : state) {
        benchmark::DoNotOptimize(PushPayload::parse(bytes));
    }
}
BENCHMARK(refuseDeepPayload)->Arg(2'000)->Arg(100'000);
