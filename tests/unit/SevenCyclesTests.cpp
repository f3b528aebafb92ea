/*
 * Tests for the seven-cycles calculator: the decimal field parser, the fixed HTML result and error
 * pages, the date calculation across locales and time zones, the shared full-date formatter, and
 * SevenCyclesViewController wired to text fields and a web view. datesOf pulls the date texts out
 * of a result page, and resultPageOf rebuilds the expected page from a list of dates, so screen
 * tests can compare the whole HTML a web view last loaded. A global environment creates the shared
 * formatter before any test runs. Tests that need fixed locale and zone set them with
 * ScopedEnvironment, and ConsoleCapture or a console sink records the lines the screen prints.
 */
#include "cycles/DateFormatting.h"
#include "cycles/DecimalFieldParsing.h"
#include "cycles/KeyboardDismissal.h"
#include "cycles/SevenCyclesCalculation.h"
#include "cycles/SevenCyclesPages.h"
#include "cycles/SevenCyclesViewController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/Runtime.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITabBarController.h"
#include "support/ConsoleCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/ScreenByName.h"

#include <gtest/gtest.h>

#include <unicode/unistr.h>

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using Dates = std::vector<std::string>;

// The seven dates shown for month 3, day 15 under en_US and UTC; the last is 313 days after the
// first.
const Dates march15 { "Tuesday, March 15, 2016", "Saturday, May 7, 2016", "Tuesday, June 28, 2016", "Friday, August 19, 2016",
    "Monday, October 10, 2016", "Thursday, December 1, 2016", "Sunday, January 22, 2017" };
// The dates shown for day 10 when the month text does not parse, as with "abc" or " "; they start
// on January 10.
const Dates january10 { "Sunday, January 10, 2016", "Thursday, March 3, 2016", "Sunday, April 24, 2016", "Wednesday, June 15, 2016",
    "Saturday, August 6, 2016", "Tuesday, September 27, 2016", "Friday, November 18, 2016" };

// The shared formatter is made once per process: made here first, in English and UTC, so that no
// test depends on the machine's settings or on which test ran first.
class SharedFormatterInEnglishAndUTC : public testing::Environment {
public:
    // Calling fullDateFormatter here makes the process-wide instance while LC_ALL and TZ hold
    // English and UTC.
    void SetUp() override
    {
        const ScopedEnvironment environment { { "LC_ALL", "en_US.UTF-8" }, { "TZ", "UTC" } };
        fullDateFormatter();
    }
};
// gtest takes ownership of the environment and runs its SetUp before the first test; the constant
// exists only so the registration happens during static initialization.
[[maybe_unused]] testing::Environment* const sharedFormatter = testing::AddGlobalTestEnvironment(new SharedFormatterInEnglishAndUTC);

// The date texts of a result page, in order.
Dates datesOf(std::string_view page)
{
    constexpr std::string_view before = "Starts at ";
    constexpr std::string_view after = "</i></b></p>";
    Dates dates;
    for (auto start = page.find(before); start != std::string_view::npos; start = page.find(before, start)) {
        start += before.size();
        dates.emplace_back(page.substr(start, page.find(after, start) - start));
    }
    return dates;
}

// The list must hold at most cycleCount dates; a shorter list leaves the remaining texts empty.
std::string resultPageOf(const Dates& dates)
{
    std::array<std::string, SevenCyclesPages::cycleCount> texts;
    std::copy(dates.begin(), dates.end(), texts.begin());
    return SevenCyclesPages::resultPage(texts);
}

// Gives the HTML only when the last load was an HTML string without a base URL; no load, a request
// load or a load with a base URL gives null.
const std::string* htmlOf(const WKWebView& webView)
{
    const auto* load = webView.lastLoad() ? std::get_if<WKWebViewHTMLLoad>(webView.lastLoad()) : nullptr;
    return load && !load->baseURL ? &load->html : nullptr;
}

bool showsDefaultPage(const WKWebView& webView)
{
    const auto* request = webView.lastLoad() ? std::get_if<NSURLRequest>(webView.lastLoad()) : nullptr;
    // True only when the last load was a request for the file URL of the bundle's
    // about7Cycles.html; the resource path is dereferenced, so that file must exist in the main
    // bundle.
    return request && request->URL() == NSURL::fileURLWithPath(*NSBundle::mainBundle()->pathForResourceOfType("about7Cycles", "html"));
}

// Restarting one past each match counts overlapping matches, so "aaa" holds "aa" twice.
std::size_t countOf(std::string_view text, std::string_view part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The parser accepts one optional sign and ASCII digits with any number of leading zeros, within
// NSInteger's range; whitespace, separators, fractions and non-ASCII digits are rejected.
TEST(DecimalFieldParsing, SignedDecimalIntegersOfASCIIDigitsOnly)
{
    constexpr auto largest = std::numeric_limits<NSInteger>::max();
    constexpr auto smallest = std::numeric_limits<NSInteger>::min();
    const struct {
        const char* text;
        std::optional<NSInteger> expected;
    } cases[] = {
        { "", std::nullopt },
        { "+", std::nullopt },
        { "-", std::nullopt },
        { "-0", 0 },
        { "007", 7 },
        { "+3", 3 },
        { "-42", -42 },
        { "9223372036854775807", largest },
        { "9223372036854775808", std::nullopt },
        { "-9223372036854775808", smallest },
        { "-9223372036854775809", std::nullopt },
        { "0000000000000000000000009223372036854775807", largest },
        { "99999999999999999999", std::nullopt },
        { " 3", std::nullopt },
        { "3 ", std::nullopt },
        { " ", std::nullopt },
        { "+-3", std::nullopt },
        { "1.5", std::nullopt },
        { "1,000", std::nullopt },
        { "12a", std::nullopt },
        { "\xEF\xBC\x91\xEF\xBC\x92", std::nullopt }, // full-width 12
        { "\xD9\xA1\xD9\xA2", std::nullopt }, // Arabic-Indic 12
        { "1\xC2\xA0" "000", std::nullopt }, // a no-break space as thousands separator
    };
    for (const auto& [text, expected] : cases) {
        // Names the input in any failure, since every case shares the same two expectations.
        SCOPED_TRACE(text);
        EXPECT_EQ(parseDecimalInteger(text), expected);
        // The same answer from the text's UTF-16 code units.
        const auto utf16 = icu::UnicodeString::fromUTF8(text);
        EXPECT_EQ(parseDecimalInteger(std::u16string_view(utf16.getBuffer(), static_cast<std::size_t>(utf16.length()))), expected);
    }
}

TEST(SevenCyclesPages, DatesGoBetweenTheFixedSegmentsAsTheyAre)
{
    // Markup, entities, quotes, an empty text and a non-ASCII byte string all go into the page
    // without change.
    const Dates dates { "Tuesday, March 15, 2016", "7 May", "\xD0\xB2\xD1\x82\xD0\xBE\xD1\x80\xD0\xBD\xD0\xB8\xD0\xBA", "<b>&amp;</b>",
        "", "Friday", "\"Sunday\"" };
    const auto page = resultPageOf(dates);

    // The page is fixed text plus the dates' own bytes, so its size grows by exactly their total
    // length.
    std::size_t dateLength = 0;
    for (const auto& date : dates) {
        dateLength += date.size();
    }
    EXPECT_EQ(page.size(), 6345 + dateLength);
    // Every date comes back exactly, the empty one included.
    EXPECT_EQ(datesOf(page), dates);
    EXPECT_EQ(SevenCyclesPages::pageHead().size(), 1369u);
    // The result page and the error page share the same head, and that head declares UTF-8.
    EXPECT_TRUE(page.starts_with(SevenCyclesPages::pageHead()));
    EXPECT_TRUE(SevenCyclesPages::errorPage().starts_with(SevenCyclesPages::pageHead()));
    EXPECT_NE(SevenCyclesPages::pageHead().find(R"(<meta charset="UTF-8">)"), std::string_view::npos);

    // Only Saturn's paragraph follows two blanks and has no line break after it.
    EXPECT_EQ(countOf(page, "</i></b></p>  <p>"), 1u);
    // The seventh date is the one directly before Saturn's paragraph.
    EXPECT_NE(page.find(std::string("\"Sunday\"</i></b></p>  <p>Critical, disruptive phase")), std::string::npos);
    EXPECT_EQ(countOf(page, "<br/>"), 7u);
    EXPECT_TRUE(page.ends_with("</p> </td></tr></table></body></html>"));
}

TEST(SevenCyclesPages, ErrorPageAsksForTheBirthdate)
{
    const auto page = SevenCyclesPages::errorPage();
    EXPECT_EQ(page.size(), 1588u);
    EXPECT_NE(page.find(R"(<p>You have not input your birthdate. Please fill the fields above and press "Calculate".</p>)"),
        std::string_view::npos);
    EXPECT_TRUE(page.ends_with("</td></tr></table></body></html>"));
}

// The calculation itself, with a calendar and formatter of the user's settings named here.
TEST(SevenCyclesCalculation, SameDaysInEveryTimeZoneAndTheLocalesOwnWords)
{
    // Month 3, day 15 starts on March 15 everywhere from UTC-11 to UTC+14, so the offset never
    // moves the day; only the words change with the locale.
    const struct {
        const char* locale;
        const char* timeZone;
        std::string firstDate;
        std::string lastDate;
    } cases[] = {
        { "en_US", "UTC", march15.front(), march15.back() },
        { "en_US", "Pacific/Kiritimati", march15.front(), march15.back() }, // UTC+14
        { "en_US", "Pacific/Pago_Pago", march15.front(), march15.back() }, // UTC-11
        { "ru_RU", "Europe/Moscow", "вторник, 15 марта 2016\u202Fг.", "воскресенье, 22 января 2017\u202Fг." },
        // The year 2016 of the user's calendar: the Buddhist era in Thailand.
        { "th_TH", "Asia/Bangkok", "วันจันทร์ที่ 15 มีนาคม พ.ศ. 2016", "วันเสาร์ที่ 22 มกราคม พ.ศ. 2017" },
    };
    for (const auto& [locale, timeZone, firstDate, lastDate] : cases) {
        SCOPED_TRACE(std::string(locale) + " " + timeZone);
        const auto calendar = NSCalendar::calendarWithLocaleIdentifierTimeZone(locale, timeZone);
        const auto formatter = NSDateFormatter::initWithLocaleIdentifierTimeZone(locale, timeZone);
        // ASSERT stops this case when the locale or zone gives no calendar or formatter.
        ASSERT_TRUE(calendar && formatter);
        formatter->setDateStyle(NSDateFormatterStyle::FullStyle);
        NSDateComponents components;

        // The arguments are month 3 and day 15.
        const auto page = sevenCyclesPage(*calendar, *formatter, components, 3, 15);

        ASSERT_TRUE(page);
        const auto dates = datesOf(*page);
        ASSERT_EQ(dates.size(), 7u);
        EXPECT_EQ(dates.front(), firstDate);
        EXPECT_EQ(dates.back(), lastDate);
        // The whole page equals the fixed page rebuilt from its own dates, so the locale changes
        // only the dates.
        EXPECT_EQ(*page, resultPageOf(dates));
    }
}

TEST(DateFormatting, FullStyleOfTheUsersLocaleWithoutTime)
{
    // The formatter follows LC_ALL and TZ at the moment it is made, so it produces Russian words
    // and Tokyo's day.
    const ScopedEnvironment environment { { "LC_ALL", "ru_RU.UTF-8" }, { "TZ", "Asia/Tokyo" } };
    const auto formatter = initWithDateStyle(NSDateFormatterStyle::FullStyle);
    ASSERT_TRUE(formatter);
    EXPECT_EQ(formatter->dateStyle(), NSDateFormatterStyle::FullStyle);
    EXPECT_EQ(formatter->timeStyle(), NSDateFormatterStyle::NoStyle);
    // 2016-03-15T23:30Z is already Wednesday in Tokyo.
    EXPECT_EQ(formatter->stringFromDate(NSDate(1458084600.0)), "среда, 16 марта 2016\u202Fг.");

    // fullDateFormatter returns the same object every time, with full date style and no time.
    EXPECT_EQ(&fullDateFormatter(), &fullDateFormatter());
    EXPECT_EQ(fullDateFormatter().dateStyle(), NSDateFormatterStyle::FullStyle);
    EXPECT_EQ(fullDateFormatter().timeStyle(), NSDateFormatterStyle::NoStyle);
}

// Each test gets a screen built from its storyboard name, with its web view and text fields set
// through their selectors and added as subviews of its view.
class CalculatorScreen : public testing::Test {
protected:
    void SetUp() override
    {
        // Without a screen, the rest of SetUp and the test would dereference null.
        ASSERT_NE(screen, nullptr);
        connect(*screen, webView, monthField, dayField);
        // screen->view() loads the view, which prints today's date; capturing it here keeps that
        // line out of the lines each test checks.
        ConsoleCapture opening;
        for (const auto& view : { std::shared_ptr<UIView>(monthField), std::shared_ptr<UIView>(dayField), std::shared_ptr<UIView>(webView) }) {
            screen->view()->addSubview(view);
        }
    }

    static std::shared_ptr<SevenCyclesViewController> newScreen()
    {
        return screenByName<SevenCyclesViewController>("SevenCyclesViewController");
    }

    static void connect(SevenCyclesViewController& calculator, const std::shared_ptr<WKWebView>& web,
        const std::shared_ptr<UITextField>& month, const std::shared_ptr<UITextField>& day)
    {
        // Each outlet is set by selector name, and each expectation checks that the call went
        // through.
        auto& runtime = Runtime::shared();
        EXPECT_TRUE(runtime.perform(calculator, "setWebView:", web));
        EXPECT_TRUE(runtime.perform(calculator, "setMonthTextField:", month));
        EXPECT_TRUE(runtime.perform(calculator, "setDayTextField:", day));
    }

    // Types both fields, starts editing the day and taps the calculate button; the console lines.
    std::vector<std::string> calculate(const std::string& month, const std::string& day)
    {
        monthField->setText(month);
        dayField->setText(day);
        // With the day field editing, a test can check that calculating ends the editing.
        dayField->becomeFirstResponder();
        ConsoleCapture console;
        // The action is sent with a new button as its sender.
        EXPECT_TRUE(Runtime::shared().perform(*screen, "calculateSevenCycles:", std::make_shared<UIButton>()));
        return console.lines();
    }

    // An empty string stands for any last load that was not an HTML string.
    std::string shownHTML() const
    {
        const auto* html = htmlOf(*webView);
        return html ? *html : std::string();
    }

    // Members are initialized in declaration order, so locale and zone are already set when the
    // screen below is created.
    const ScopedEnvironment environment { { "LC_ALL", "en_US.UTF-8" }, { "TZ", "UTC" } };
    std::shared_ptr<SevenCyclesViewController> screen = newScreen();
    std::shared_ptr<WKWebView> webView = std::make_shared<WKWebView>();
    std::shared_ptr<UITextField> monthField = std::make_shared<UITextField>();
    std::shared_ptr<UITextField> dayField = std::make_shared<UITextField>();
};

// "Calculating!" comes from accepted fields and "Error" from rejected ones. noDate shows both
// lines and then the error page, when the fields parse but no date results. February 29 stays in
// 2016, February 30 rolls over to March 1, and a signed or zero-padded field reads like plain
// digits.
TEST_F(CalculatorScreen, ResultOrErrorPageForEachBirthday)
{
    const std::vector<std::string> calculating { "Calculating!" };
    const std::vector<std::string> error { "Error" };
    const std::vector<std::string> noDate { "Calculating!", "Error" };
    const struct {
        const char* month;
        const char* day;
        std::vector<std::string> lines;
        Dates dates; // none: the error page
    } cases[] = {
        { "3", "15", calculating, march15 },
        { "2", "29",
            calculating,
            { "Monday, February 29, 2016", "Friday, April 22, 2016", "Monday, June 13, 2016", "Thursday, August 4, 2016",
                "Sunday, September 25, 2016", "Wednesday, November 16, 2016", "Saturday, January 7, 2017" } },
        { "1", "31",
            calculating,
            { "Sunday, January 31, 2016", "Thursday, March 24, 2016", "Sunday, May 15, 2016", "Wednesday, July 6, 2016",
                "Saturday, August 27, 2016", "Tuesday, October 18, 2016", "Friday, December 9, 2016" } },
        { "12", "31",
            calculating,
            { "Saturday, December 31, 2016", "Wednesday, February 22, 2017", "Saturday, April 15, 2017", "Tuesday, June 6, 2017",
                "Friday, July 28, 2017", "Monday, September 18, 2017", "Thursday, November 9, 2017" } },
        { "2", "30",
            calculating,
            { "Tuesday, March 1, 2016", "Saturday, April 23, 2016", "Tuesday, June 14, 2016", "Friday, August 5, 2016",
                "Monday, September 26, 2016", "Thursday, November 17, 2016", "Sunday, January 8, 2017" } },
        { "+3", "015", calculating, march15 },
        { "abc", "10", calculating, january10 },
        { " ", "10", calculating, january10 },
        { "", "abc", error, {} },
        { "", "", error, {} },
        { "3", "", error, {} },
        { "3", "abc", error, {} },
        { "3", "9223372036854775807", error, {} },
        { "3", "9223372036854775494", noDate, {} },
        { "3", "2147483647", noDate, {} },
        { "2147483647", "1", noDate, {} },
    };
    // Every case runs on the same screen, one after another.
    for (const auto& [month, day, lines, dates] : cases) {
        SCOPED_TRACE(std::string("month \"") + month + "\", day \"" + day + "\"");
        EXPECT_EQ(calculate(month, day), lines);
        EXPECT_EQ(shownHTML(), dates.empty() ? std::string(SevenCyclesPages::errorPage()) : resultPageOf(dates));
        // Editing ends whether the result or the error page is shown.
        EXPECT_FALSE(dayField->isFirstResponder());
    }
}

// Rejected fields keep the components from the previous calculation.
TEST_F(CalculatorScreen, RejectedFieldsLeaveTheComponentsAsTheyWere)
{
    NSDateComponents earlier;
    earlier.setYear(1999);
    screen->setAstroVaneComponents(earlier);
    // Each of these pairs is rejected, so the components set above must survive them.
    for (const auto& [month, day] : { std::pair { "", "15" }, { "3", "" }, { "3", "x" }, { "3", "9223372036854775807" } }) {
        calculate(month, day);
        EXPECT_EQ(screen->astroVaneComponents(), earlier) << month << "/" << day;
    }

    calculate("3", "15");
    NSDateComponents last;
    last.setYear(2016);
    last.setMonth(3);
    // The stored components are year 2016, month 3 and day 15 + 313 = 328, which is left
    // unnormalized; March 15 plus 313 days is January 22, 2017, the seventh date.
    last.setDay(15 + 313);
    EXPECT_EQ(screen->astroVaneComponents(), last);
}

TEST_F(CalculatorScreen, EachCalculationIsTheSameAsOnAFreshScreen)
{
    // Builds a screen that has calculated nothing, so its page is the reference for the same
    // fields.
    const auto freshPage = [](const std::string& month, const std::string& day) {
        const auto fresh = newScreen();
        const auto web = std::make_shared<WKWebView>();
        const auto monthText = std::make_shared<UITextField>();
        const auto dayText = std::make_shared<UITextField>();
        connect(*fresh, web, monthText, dayText);
        monthText->setText(month);
        dayText->setText(day);
        ConsoleCapture quiet;
        // Loads the view first, as a screen on display would have.
        fresh->view();
        fresh->calculateSevenCycles(nullptr);
        return *htmlOf(*web);
    };
    // Earlier calculations on the same screen must not change the page of a later one, whether
    // that page is a result or a fallback.
    calculate("12", "31");
    calculate("3", "15");
    EXPECT_EQ(shownHTML(), freshPage("3", "15"));
    calculate("abc", "10");
    EXPECT_EQ(shownHTML(), freshPage("abc", "10"));
}

TEST_F(CalculatorScreen, RefreshShowsTheAboutPageAgainAndHidesTheKeyboard)
{
    // Refresh is tried after both a result page and an error page.
    for (const auto& [month, day] : { std::pair { "3", "15" }, { "", "" } }) {
        calculate(month, day);
        monthField->becomeFirstResponder();
        ConsoleCapture console;
        EXPECT_TRUE(Runtime::shared().perform(*screen, "refreshButton:", std::make_shared<UIButton>()));
        EXPECT_TRUE(showsDefaultPage(*webView));
        EXPECT_FALSE(monthField->isFirstResponder());
        // Refresh prints nothing.
        EXPECT_TRUE(console.lines().empty());
    }
}

TEST(CalculatorOpening, PrintsTodayOnceBeforeAskingForTheAboutPage)
{
    const ScopedEnvironment environment { { "LC_ALL", "en_US.UTF-8" }, { "TZ", "UTC" } };
    const auto screen = screenByName<SevenCyclesViewController>("SevenCyclesViewController");
    const auto webView = std::make_shared<WKWebView>();
    screen->setWebView(webView);
    std::vector<std::pair<std::string, std::size_t>> printed;
    // Each printed line is recorded with the web view's load count at that moment; setSink returns
    // the sink it replaces, and that sink is restored below.
    const auto previous = Console::setSink([&](std::string_view line) { printed.emplace_back(line, webView->loadCount()); });

    screen->view();

    Console::setSink(previous);
    const auto today = fullDateFormatter().stringFromDate(NSDate::date());
    // A count of 0 shows that today's date was printed before any page was loaded.
    EXPECT_EQ(printed, (std::vector<std::pair<std::string, std::size_t>> { { today, 0 } }));
    EXPECT_EQ(webView->loadCount(), 1u);
    EXPECT_TRUE(showsDefaultPage(*webView));
    // Loading the view adds one tap recognizer, whose target is the screen and whose action is
    // dismissKeyboard.
    ASSERT_EQ(screen->view()->gestureRecognizers().size(), 1u);
    EXPECT_EQ(screen->view()->gestureRecognizers()[0]->target(), screen);
    EXPECT_EQ(screen->view()->gestureRecognizers()[0]->action(), "dismissKeyboard");
}

TEST(CalculatorInitializers, BothStartEmptyWithTheUsersCalendar)
{
    const ScopedEnvironment environment { { "LC_ALL", "th_TH.UTF-8" }, { "TZ", "Asia/Bangkok" } };
    // Given an empty JSON array, screenByName gives no screen.
    EXPECT_EQ(screenByName<SevenCyclesViewController>("SevenCyclesViewController", nlohmann::json::array()), nullptr);
    const auto bundle = std::make_shared<NSBundle>("/nowhere");
    // The second screen is created again through initWithNibNameBundle, which must keep the nib
    // name and the bundle it is given.
    const auto screens = { screenByName<UIViewController>("SevenCyclesViewController"),
        screenByName<UIViewController>("SevenCyclesViewController")->initWithNibNameBundle("Calculator", bundle) };
    for (const auto& created : screens) {
        const auto screen = std::dynamic_pointer_cast<SevenCyclesViewController>(created);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->webView(), nullptr);
        EXPECT_EQ(screen->monthTextField(), nullptr);
        EXPECT_EQ(screen->dayTextField(), nullptr);
        EXPECT_EQ(screen->astroVaneComponents(), NSDateComponents());
        ASSERT_NE(screen->userCalendar(), nullptr);
        // Under th_TH the user's calendar is the Buddhist one.
        EXPECT_EQ(screen->userCalendar()->calendarIdentifier(), "buddhist");
    }
    // begin()[1] is the screen created through initWithNibNameBundle.
    EXPECT_EQ(screens.begin()[1]->nibName(), "Calculator");
    EXPECT_EQ(screens.begin()[1]->nibBundle(), bundle);
}

TEST(CalculatorOutlets, AnEmptyOutletIsNamedOnStandardErrorAndNothingIsLoaded)
{
    const ScopedEnvironment environment { { "LC_ALL", "en_US.UTF-8" }, { "TZ", "UTC" } };
    // Exactly one outlet is missing in each round.
    for (const std::string outlet : { "webView", "monthTextField", "dayTextField" }) {
        SCOPED_TRACE(outlet);
        const auto screen = screenByName<SevenCyclesViewController>("SevenCyclesViewController");
        const auto webView = std::make_shared<WKWebView>();
        const auto month = std::make_shared<UITextField>();
        const auto day = std::make_shared<UITextField>();
        month->setText("3");
        day->setText("15");
        screen->setWebView(outlet == "webView" ? nullptr : webView);
        screen->setMonthTextField(outlet == "monthTextField" ? nullptr : month);
        screen->setDayTextField(outlet == "dayTextField" ? nullptr : day);
        ConsoleCapture console;
        screen->view();
        // This marker load after opening shows whether calculating loads anything else.
        webView->loadHTMLStringBaseURL("before", std::nullopt);

        testing::internal::CaptureStderr();
        screen->calculateSevenCycles(nullptr);
        const auto errors = testing::internal::GetCapturedStderr();

        // Exactly one line goes to standard error, and it names the outlet between spaces.
        EXPECT_EQ(countOf(errors, "\n"), 1u);
        EXPECT_NE(errors.find(" " + outlet + " "), std::string::npos) << errors;
        // Calculating prints nothing more, not even "Calculating!".
        EXPECT_EQ(console.lines().size(), 1u); // only today's date, from opening
        EXPECT_EQ(*htmlOf(*webView), "before");
    }
}

TEST(KeyboardDismissal, ATapOnAnyScreenEndsEditing)
{
    // The same helper works on another screen of the app.
    const auto reader = screenByName<UIViewController>("OxViewController");
    const auto field = std::make_shared<UITextField>();
    reader->view()->addSubview(field);
    // Both the selector and the free function add a recognizer; the second does not replace the
    // first, which leaves two.
    EXPECT_TRUE(Runtime::shared().perform(*reader, "hideKeyboardWhenTappedAround"));
    hideKeyboardWhenTappedAround(*reader);
    ASSERT_EQ(reader->view()->gestureRecognizers().size(), 2u);

    field->becomeFirstResponder();
    // Firing the last recognizer ends the field's editing.
    reader->view()->gestureRecognizers().back()->recognize();
    EXPECT_FALSE(field->isFirstResponder());

    // Nothing being edited: nothing changes.
    EXPECT_TRUE(Runtime::shared().perform(*reader, "dismissKeyboard"));
    EXPECT_FALSE(field->isFirstResponder());
}

TEST(CalculatorScene, TheSevenCyclesTabCalculatesAndRefreshesFromItsButtons)
{
    const ScopedEnvironment environment { { "LC_ALL", "en_US.UTF-8" }, { "TZ", "UTC" } };
    // MainVC from the Main storyboard is a tab bar controller; its last tab is a navigation
    // controller with the calculator on top.
    const auto tabs = std::dynamic_pointer_cast<UITabBarController>(
        UIStoryboard::storyboardWithNameBundle("Main", nullptr)->instantiateViewControllerWithIdentifier("MainVC"));
    ASSERT_NE(tabs, nullptr);
    const auto navigation = std::dynamic_pointer_cast<UINavigationController>(tabs->viewControllers().back());
    ASSERT_NE(navigation, nullptr);
    const auto screen = std::dynamic_pointer_cast<SevenCyclesViewController>(navigation->topViewController());
    ASSERT_NE(screen, nullptr);
    ConsoleCapture console;
    screen->view();
    // The storyboard connects all three outlets once the view has loaded.
    ASSERT_TRUE(screen->webView() && screen->monthTextField() && screen->dayTextField());
    EXPECT_EQ(screen->monthTextField()->placeholder(), "Month");
    EXPECT_EQ(screen->dayTextField()->placeholder(), "Day");
    EXPECT_TRUE(showsDefaultPage(*screen->webView()));

    // Finds the first subview that is a button with the given title, or gives null.
    const auto button = [&](const std::string& title) {
        for (const auto& view : screen->view()->subviews()) {
            if (const auto found = std::dynamic_pointer_cast<UIButton>(view); found && found->title() == title) {
                return found;
            }
        }
        return std::shared_ptr<UIButton>();
    };
    ASSERT_TRUE(button("Calculate") && button("Refresh"));
    screen->monthTextField()->setText("3");
    screen->dayTextField()->setText("15");
    // The buttons reach the screen's actions through their storyboard connections.
    button("Calculate")->sendActionsForControlEvents(UIControlEvents::TouchUpInside);
    EXPECT_EQ(*htmlOf(*screen->webView()), resultPageOf(march15));
    button("Refresh")->sendActionsForControlEvents(UIControlEvents::TouchUpInside);
    EXPECT_TRUE(showsDefaultPage(*screen->webView()));
    // Opening printed today's date and Calculate printed "Calculating!"; Refresh printed nothing.
    EXPECT_EQ(console.lines().size(), 2u); // today's date, then "Calculating!"
}

// ICU cannot use a locale name of 300 letters: the user's calendar is then ICU's root one.
TEST(CalculatorScene, ALocaleICUCannotUseLeavesEveryTabAndTheCalculation)
{
    const std::string tooLong(300, 'b');
    const ScopedEnvironment environment { { "LC_ALL", tooLong.c_str() }, { "TZ", "UTC" } };
    const auto tabs = std::dynamic_pointer_cast<UITabBarController>(
        UIStoryboard::storyboardWithNameBundle("Main", nullptr)->instantiateViewControllerWithIdentifier("MainVC"));
    ASSERT_NE(tabs, nullptr);
    // All four tabs still build.
    ASSERT_EQ(tabs->viewControllers().size(), 4u);
    const auto navigation = std::dynamic_pointer_cast<UINavigationController>(tabs->viewControllers().back());
    const auto screen = std::dynamic_pointer_cast<SevenCyclesViewController>(navigation->topViewController());
    ASSERT_NE(screen, nullptr);
    ConsoleCapture console;
    screen->view();
    screen->monthTextField()->setText("3");
    screen->dayTextField()->setText("15");

    screen->calculateSevenCycles(nullptr);

    // The user's calendar falls back to ICU's root locale.
    EXPECT_EQ(screen->userCalendar()->localeIdentifier(), "root");
    // The calculation still produces seven dates.
    EXPECT_EQ(datesOf(*htmlOf(*screen->webView())).size(), 7u);
}

}
