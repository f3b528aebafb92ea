/*
 * Implements the calculator screen. A registration record names the class and connects its outlets
 * and two actions by selector. viewDidLoad shows the bundled page about the cycles. The calculate
 * action parses both fields, checks them, builds the page with the screen's calendar and shared
 * components and loads it without a base URL. Each action that needs outlets first checks them
 * through outletsConnected, which logs the first missing one and then nothing is loaded. Both
 * actions end by dismissing the keyboard.
 */
#include "cycles/SevenCyclesViewController.h"

#include "cycles/DateFormatting.h"
#include "cycles/DecimalFieldParsing.h"
#include "cycles/KeyboardDismissal.h"
#include "cycles/SevenCyclesCalculation.h"
#include "cycles/SevenCyclesPages.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/Runtime.h"
#include "reading/PageLoading.h"

namespace {
// Made during static initialisation; the class name and the outlet and action selectors here are
// the strings the runtime looks up, so they must not change on one side only.
[[maybe_unused]] const auto calculatorClass
    = RuntimeClass<SevenCyclesViewController, UIViewController>("Astro_Vane.SevenCyclesViewController")
          .outlet("webView", &SevenCyclesViewController::setWebView)
          .outlet("monthTextField", &SevenCyclesViewController::setMonthTextField)
          .outlet("dayTextField", &SevenCyclesViewController::setDayTextField)
          .method("calculateSevenCycles:", &SevenCyclesViewController::calculateSevenCycles)
          .method("refreshButton:", &SevenCyclesViewController::refreshButton);

constexpr std::string_view defaultPage = "about7Cycles";
}

void SevenCyclesViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    hideKeyboardWhenTappedAround(*this);
    // Also creates the shared formatter on first load, so a failure to make it throws here.
    Console::printLine(fullDateFormatter().stringFromDate(NSDate::date()));
    loadDefaultPage();
}

void SevenCyclesViewController::loadDefaultPage()
{
    const auto shownIn = webView();
    if (outletsConnected({ { "webView", shownIn != nullptr } })) {
        showBundlePage(shownIn, defaultPage, Runtime::shared().classNameOf(*this).value_or("SevenCyclesViewController"), "webView");
    }
}

void SevenCyclesViewController::didReceiveMemoryWarning()
{
    UIViewController::didReceiveMemoryWarning();
}

void SevenCyclesViewController::calculateSevenCycles(const std::shared_ptr<NSObject>&)
{
    const auto shownIn = webView();
    const auto monthField = monthTextField();
    const auto dayField = dayTextField();
    if (outletsConnected({ { "webView", shownIn != nullptr }, { "monthTextField", monthField != nullptr },
            { "dayTextField", dayField != nullptr } })) {
        // A month that is not a number still goes ahead as none, which leaves the month to the
        // calendar; only an empty month field is refused.
        const auto month = parseDecimalInteger(monthField->text());
        const auto day = parseDecimalInteger(dayField->text());
        // An empty field, a day that is no number and a day too large to count on from are all
        // told apart before anything is calculated.
        if (monthField->text().empty() || dayField->text().empty() || !day || !dayFitsEveryCycle(*day)) {
            showErrorPage(*shownIn);
        } else {
            Console::printLine("Calculating!");
            // Falls back to the error page only when the calendar forms no date for some cycle.
            if (const auto page = sevenCyclesPage(*userCalendar_, fullDateFormatter(), astroVaneComponents_, month, *day)) {
                shownIn->loadHTMLStringBaseURL(*page, std::nullopt);
            } else {
                showErrorPage(*shownIn);
            }
        }
    }
    // Runs even when an outlet is missing or the input is refused, so the keyboard always goes
    // after this action.
    dismissKeyboard(*this);
}

void SevenCyclesViewController::refreshButton(const std::shared_ptr<NSObject>&)
{
    loadDefaultPage();
    dismissKeyboard(*this);
}

std::shared_ptr<UIViewController> SevenCyclesViewController::initWithNibNameBundle(std::optional<std::string> nibName,
    std::shared_ptr<NSBundle> bundle)
{
    // Both initialisers reset first, so a screen made from code or from an archive starts with no
    // outlets, the current calendar and empty components before the base initialiser runs.
    resetStoredProperties();
    return UIViewController::initWithNibNameBundle(std::move(nibName), std::move(bundle));
}

std::shared_ptr<UIViewController> SevenCyclesViewController::initWithCoder(NSCoder& coder)
{
    resetStoredProperties();
    return UIViewController::initWithCoder(coder);
}

void SevenCyclesViewController::resetStoredProperties()
{
    webView_.reset();
    monthTextField_.reset();
    dayTextField_.reset();
    // Captured once per screen, so a later change to the user's calendar is not seen by this
    // screen.
    userCalendar_ = NSCalendar::currentCalendar();
    astroVaneComponents_ = NSDateComponents();
}

void SevenCyclesViewController::showErrorPage(WKWebView& webView)
{
    Console::printLine("Error");
    webView.loadHTMLStringBaseURL(std::string(SevenCyclesPages::errorPage()), std::nullopt);
}

bool SevenCyclesViewController::outletsConnected(std::initializer_list<std::pair<std::string_view, bool>> outlets) const
{
    // Stops at the first outlet that is not connected, so only that one is logged.
    for (const auto& [name, connected] : outlets) {
        if (!connected) {
            Console::logError(Runtime::shared().classNameOf(*this).value_or("SevenCyclesViewController") + ": the outlet "
                + std::string(name) + " is empty, nothing loaded");
            return false;
        }
    }
    return true;
}
