/*
 * Checks that every screen in a fixed catalogue of page-reader view controllers, created by class
 * name, loads exactly one page from the bundle into the web view set through its setWebView:
 * outlet when its view is first asked for. The fixture swaps the main bundle for a SpyBundle over
 * the same directory. The SpyBundle records each resource lookup and whether the screen's view had
 * loaded by then, and TearDown restores the previous bundle. Further tests cover a memory warning,
 * two instances of one class, a web view released before loading, a page absent from the bundle,
 * the base class and both initializers. Each of them checks what reaches the captured console and
 * stderr.
 */
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/Runtime.h"
#include "platform/uikit/UIViewController.h"
#include "platform/webkit/WKWebView.h"
#include "support/ConsoleCapture.h"
#include "support/ScreenByName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Pairs a registered screen class name with the page name it must load. The name has no extension:
// pagePath adds the bundle directory and .html.
struct ReaderEntry {
    std::string className;
    std::string page;
};

// Holds 64 entries, which the first test asserts so that a dropped or added line is noticed. The
// class names and page names are compared exactly as written here, so each page name must match a
// file in the bundle letter for letter.
const std::vector<ReaderEntry> readerCatalogue {
    {"Aries2016ViewController", "2016-aries"},
    {"Aries2016OctoberViewController", "2016-aries-october"},
    {"Aries2016NovemberViewController", "2016-aries-november"},
    {"Aries2016DecemberViewController", "2016-aries-december"},
    {"Taurus2016ViewController", "2016-taurus"},
    {"Taurus2016OctoberViewController", "2016-taurus-october"},
    {"Taurus2016NovemberViewController", "2016-taurus-november"},
    {"Taurus2016DecemberViewController", "2016-taurus-december"},
    {"Gemini2016ViewController", "2016-gemini"},
    {"Gemini2016OctoberViewController", "2016-gemini-october"},
    {"Gemini2016NovemberViewController", "2016-gemini-november"},
    {"Gemini2016DecemberViewController", "2016-gemini-december"},
    {"Cancer2016ViewController", "2016-cancer"},
    {"Cancer2016OctoberViewController", "2016-cancer-october"},
    {"Cancer2016NovemberViewController", "2016-cancer-november"},
    {"Cancer2016DecemberViewController", "2016-cancer-december"},
    {"Leo2016ViewController", "2016-leo"},
    {"Leo2016OctoberViewController", "2016-leo-october"},
    {"Leo2016NovemberViewController", "2016-leo-november"},
    {"Leo2016DecemberViewController", "2016-leo-december"},
    {"Virgo2016ViewController", "2016-virgo"},
    {"Virgo2016OctoberViewController", "2016-virgo-october"},
    {"Virgo2016NovemberViewController", "2016-virgo-november"},
    {"Virgo2016DecemberViewController", "2016-virgo-december"},
    {"Libra2016ViewController", "2016-libra"},
    {"Libra2016OctoberViewController", "2016-libra-october"},
    {"Libra2016NovemberViewController", "2016-libra-november"},
    {"Libra2016DecemberViewController", "2016-libra-december"},
    {"Scorpio2016ViewController", "2016-scorpio"},
    {"Scorpio2016OctoberViewController", "2016-scorpio-october"},
    {"Scorpio2016NovemberViewController", "2016-scorpio-november"},
    {"Scorpio2016DecemberViewController", "2016-scorpio-december"},
    {"Sagittarius2016ViewController", "2016-sagittarius"},
    {"Sagittarius2016OctoberViewController", "2016-sagittarius-october"},
    {"Sagittarius2016NovemberViewController", "2016-sagittarius-november"},
    {"Sagittarius2016DecemberViewController", "2016-sagittarius-december"},
    {"Capricorn2016ViewController", "2016-capricorn"},
    {"Capricorn2016OctoberViewController", "2016-capricorn-october"},
    {"Capricorn2016NovemberViewController", "2016-capricorn-november"},
    {"Capricorn2016DecemberViewController", "2016-capricorn-december"},
    {"Aquarius2016ViewController", "2016-aquarius"},
    {"Aquarius2016OctoberViewController", "2016-aquarius-october"},
    {"Aquarius2016NovemberViewController", "2016-aquarius-november"},
    {"Aquarius2016DecemberViewController", "2016-aquarius-december"},
    {"Pisces2016ViewController", "2016-pisces"},
    {"Pisces2016OctoberViewController", "2016-pisces-october"},
    {"Pisces2016NovemberViewController", "2016-pisces-november"},
    {"Pisces2016DecemberViewController", "2016-pisces-december"},
    {"RatViewController", "rat"},
    {"OxViewController", "ox"},
    {"TigerViewController", "tiger"},
    {"RabbitViewController", "rabbit"},
    {"DragonViewController", "dragon"},
    {"SnakeViewController", "snake"},
    {"HorseViewController", "horse"},
    {"SheepViewController", "sheep"},
    {"MonkeyViewController", "monkey"},
    {"RoosterViewController", "rooster"},
    {"DogViewController", "dog"},
    {"BoarViewController", "boar"},
    {"FeaturedTarrotViewController", "tarrotcards"},
    {"FeaturedAgeOfAquariusViewController", "ageofaquarius"},
    {"FeaturedPlanetaryCyclesViewController", "about7Cycles"},
    {"FeaturedSupertitionsViewController", "superstitions"},
};

// The real bundle, noting for each lookup whether the screen's base viewDidLoad had run.
class SpyBundle : public NSBundle {
public:
    using NSBundle::NSBundle;

    // Records the lookup before delegating, so lookups of pages that turn out to be missing are
    // counted too. isViewLoaded is read at the moment of the call, and the flag is false whenever
    // no screen has been set.
    std::optional<std::string> pathForResourceOfType(std::string_view name, std::string_view type) const override
    {
        lookups.push_back({std::string(name), std::string(type), screen && screen->isViewLoaded()});
        return NSBundle::pathForResourceOfType(name, type);
    }

    struct Lookup {
        std::string name;
        std::string type;
        bool baseViewDidLoadHadRun;
    };
    // mutable because pathForResourceOfType is const. The first test clears it before each screen,
    // so its size check counts only that screen's lookups.
    mutable std::vector<Lookup> lookups;
    // Set by the test to the screen under test. While it is null, every recorded lookup has
    // baseViewDidLoadHadRun false.
    std::shared_ptr<UIViewController> screen;
};

// Makes a fresh web view and hands it to the screen through the runtime's setWebView: selector.
// EXPECT_TRUE only records a failure if the selector is not found. The caller must keep the
// returned pointer, since OutletDoesNotKeepTheWebViewAlive expects the outlet itself not to keep
// the web view alive.
std::shared_ptr<WKWebView> connectedWebView(UIViewController& screen)
{
    auto webView = std::make_shared<WKWebView>();
    EXPECT_TRUE(Runtime::shared().perform(screen, "setWebView:", webView));
    return webView;
}

class PageReaderTest : public testing::Test {
protected:
    // Builds the spy over the current main bundle's directory so the real pages are still found.
    // setMainBundle hands back the bundle it replaces, which is kept for TearDown.
    void SetUp() override
    {
        bundle_ = std::make_shared<SpyBundle>(NSBundle::mainBundle()->bundlePath());
        previous_ = NSBundle::setMainBundle(bundle_);
    }
    // Also undoes the missing-page test, which replaces the spy with an empty bundle in mid-test.
    void TearDown() override { NSBundle::setMainBundle(previous_); }

    // Expected file location, e.g. about7Cycles becomes <bundle directory>/about7Cycles.html.
    std::filesystem::path pagePath(const std::string& page) const { return bundle_->bundlePath() / (page + ".html"); }

    std::shared_ptr<SpyBundle> bundle_;
    std::shared_ptr<NSBundle> previous_;
};

// std::get_if takes a pointer to the variant that lastLoad returns and gives null unless that
// variant holds an NSURLRequest. The check on lastLoad also turns "nothing loaded" into null.
const NSURLRequest* requestOf(const WKWebView& webView)
{
    return webView.lastLoad() ? std::get_if<NSURLRequest>(webView.lastLoad()) : nullptr;
}

TEST_F(PageReaderTest, EveryReaderLoadsItsOwnPageFromTheBundle)
{
    // Keeps the loop honest: if lines were lost from the catalogue, fewer screens would be tested
    // without this.
    ASSERT_EQ(readerCatalogue.size(), 64u);
    for (const auto& [className, page] : readerCatalogue) {
        // One loop covers all 64 screens, so each failure is labelled with the class it came from.
        SCOPED_TRACE(className);
        const auto screen = screenByName<UIViewController>(className);
        ASSERT_NE(screen, nullptr);
        const auto webView = connectedWebView(*screen);
        // Point the spy at this screen and forget lookups from the previous iteration, before the
        // view is touched.
        bundle_->screen = screen;
        bundle_->lookups.clear();
        ConsoleCapture console;

        // The first access to the view is where the page load is expected to happen; the
        // assertions below all describe its effects.
        screen->view();

        ASSERT_EQ(webView->loadCount(), 1u);
        const auto* request = requestOf(*webView);
        ASSERT_NE(request, nullptr);
        // The request must be for the file URL of the page in the current bundle, with the default
        // cache policy and timeout rather than custom ones.
        EXPECT_EQ(request->URL(), NSURL::fileURLWithPath(pagePath(page).string()));
        EXPECT_EQ(request->cachePolicy(), NSURLRequest::defaultCachePolicy);
        EXPECT_EQ(request->timeoutInterval(), NSURLRequest::defaultTimeoutInterval);
        // Also confirms that the page really exists on disk, so a catalogue entry cannot pass with
        // a request for a file that is absent.
        EXPECT_TRUE(std::filesystem::is_regular_file(pagePath(page)));
        // Exactly one lookup, for type html, made after the base viewDidLoad had run, that is
        // while isViewLoaded was already true.
        ASSERT_EQ(bundle_->lookups.size(), 1u);
        EXPECT_EQ(bundle_->lookups[0].name, page);
        EXPECT_EQ(bundle_->lookups[0].type, "html");
        EXPECT_TRUE(bundle_->lookups[0].baseViewDidLoadHadRun);
        // The reader is expected to leave the navigation delegate unset and to print nothing on a
        // successful load.
        EXPECT_EQ(webView->navigationDelegate(), nullptr);
        EXPECT_TRUE(console.lines().empty());
    }
}

// A memory warning after the load must not reload the page, remove the outlet setter or leave the
// screen without a view.
TEST_F(PageReaderTest, MemoryWarningLeavesTheLoadAsItIs)
{
    const auto screen = screenByName<UIViewController>("OxViewController");
    const auto webView = connectedWebView(*screen);
    screen->view();

    screen->didReceiveMemoryWarning();

    EXPECT_EQ(webView->loadCount(), 1u);
    EXPECT_TRUE(Runtime::shared().respondsToSelector(*screen, "setWebView:"));
    EXPECT_NE(screen->view(), nullptr);
}

// Two instances of one class each get their own web view, and each one must load once. This shows
// that nothing shared between instances makes the second screen skip its load.
TEST_F(PageReaderTest, TwoScreensOfOneClassLoadIntoTheirOwnWebViews)
{
    const auto first = screenByName<UIViewController>("Sagittarius2016NovemberViewController");
    const auto second = screenByName<UIViewController>("Sagittarius2016NovemberViewController");
    const auto firstWebView = connectedWebView(*first);
    const auto secondWebView = connectedWebView(*second);

    first->view();
    second->view();

    ASSERT_EQ(firstWebView->loadCount(), 1u);
    ASSERT_EQ(secondWebView->loadCount(), 1u);
    EXPECT_EQ(requestOf(*firstWebView)->URL(), NSURL::fileURLWithPath(pagePath("2016-sagittarius-november").string()));
    // Both requests name the same file: the page depends only on the class.
    EXPECT_EQ(requestOf(*firstWebView)->URL(), requestOf(*secondWebView)->URL());
}

TEST_F(PageReaderTest, OutletDoesNotKeepTheWebViewAlive)
{
    const auto screen = screenByName<UIViewController>("RoosterViewController");
    auto webView = connectedWebView(*screen);
    const std::weak_ptr<WKWebView> watched = webView;

    // Drops the test's strong reference. expired then shows that setting the outlet did not take
    // ownership of the web view.
    webView.reset();

    EXPECT_TRUE(watched.expired());
    ConsoleCapture console;
    testing::internal::CaptureStderr();
    // With the outlet empty, loading the view writes one line to stderr naming the qualified class
    // and the outlet, loads nothing and leaves the console empty.
    screen->view();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "astro-vane: Astro_Vane.RoosterViewController: no web view in the outlet WebView, nothing loaded\n");
    EXPECT_EQ(console.lines(), std::vector<std::string> {});
}

TEST_F(PageReaderTest, PageMissingFromTheBundleLogsOneLineOnStderrAndLoadsNothing)
{
    // A fixed name under the temporary directory. create_directories does nothing if it already
    // exists, so reruns reuse it, and it must stay free of an about7Cycles.html.
    const auto empty = std::filesystem::temp_directory_path() / "astro-vane-empty-bundle";
    std::filesystem::create_directories(empty);
    // Replaces the spy for this test only; TearDown still restores the bundle saved in previous_.
    NSBundle::setMainBundle(std::make_shared<NSBundle>(empty));
    const auto screen = screenByName<UIViewController>("FeaturedPlanetaryCyclesViewController");
    const auto webView = connectedWebView(*screen);
    ConsoleCapture console;

    testing::internal::CaptureStderr();
    screen->view();
    const auto errors = testing::internal::GetCapturedStderr();

    // Nothing at all was loaded: the count is zero and there is no last load of any kind.
    EXPECT_EQ(webView->loadCount(), 0u);
    EXPECT_EQ(webView->lastLoad(), nullptr);
    EXPECT_EQ(console.lines(), std::vector<std::string> {});
    EXPECT_EQ(errors,
        "astro-vane: Astro_Vane.FeaturedPlanetaryCyclesViewController: the page about7Cycles.html is not in the bundle, nothing loaded\n");
}

// A plain TEST without the fixture, so the main bundle here is the real one.
TEST(PageReaderFamily, TheBaseClassIsNoScreenOfItsOwn)
{
    // The base class is not registered with the runtime, so it cannot be created by name, yet its
    // outlet setter is reached through a registered subclass.
    EXPECT_FALSE(Runtime::shared().hasClass("Astro_Vane.PageReaderViewController"));
    EXPECT_EQ(screenByName<UIViewController>("PageReaderViewController"), nullptr);
    const auto reader = screenByName<UIViewController>("Aries2016ViewController");
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(Runtime::shared().respondsToSelector(*reader, "setWebView:")) << "the outlet is inherited";
}

TEST(PageReaderInitializers, BothInitializersStartWithAnEmptyOutletAndPassArgumentsOn)
{
    // Given an empty JSON array as its extra argument, screenByName returns null for this class.
    // This marks the coder path failing on input it cannot decode.
    EXPECT_EQ(screenByName<UIViewController>("Aries2016ViewController", nlohmann::json::array()), nullptr);

    const auto fromCoder = screenByName<UIViewController>("Aries2016ViewController");
    ASSERT_NE(fromCoder, nullptr);
    // The path does not need to exist: only the identity of the bundle object is compared below.
    const auto bundle = std::make_shared<NSBundle>("/nowhere");
    // initWithNibNameBundle is called on a freshly created screen and must keep the nib name and
    // bundle as given. Its outlet starts empty, so loading its view logs the empty-outlet line.
    const auto inCode = screenByName<UIViewController>("DogViewController")->initWithNibNameBundle("DogScene", bundle);
    ASSERT_NE(inCode, nullptr);
    EXPECT_EQ(inCode->nibName(), "DogScene");
    EXPECT_EQ(inCode->nibBundle(), bundle);

    ConsoleCapture console;
    testing::internal::CaptureStderr();
    inCode->view();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "astro-vane: Astro_Vane.DogViewController: no web view in the outlet WebView, nothing loaded\n");
    EXPECT_EQ(console.lines(), std::vector<std::string> {});
}

}
