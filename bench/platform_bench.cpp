#include "platform/foundation/NSDescription.h"
#include "platform/foundation/Runtime.h"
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
