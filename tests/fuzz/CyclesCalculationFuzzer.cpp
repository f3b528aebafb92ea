// Arbitrary texts in the month and day fields: the parser agrees on UTF-8 and UTF-16, and the
// calculator shows either the error page or a result page of seven dates, never anything else.
#include "cycles/DecimalFieldParsing.h"
#include "cycles/SevenCyclesPages.h"
#include "cycles/SevenCyclesViewController.h"
#include "platform/foundation/Console.h"
#include "platform/uikit/UITextField.h"
#include "platform/webkit/WKWebView.h"
#include "support/ScreenByName.h"

#include <unicode/unistr.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {
// Aborts instead of returning, so that libFuzzer records the input as a crash whenever any check
// below fails.
void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// One calculator screen, built once with its own month and day fields added to its view; the web
// view set here is replaced by a fresh one for each input before calculating.
struct Calculator {
    Calculator()
    {
        const auto firstPage = std::make_shared<WKWebView>();
        screen->setWebView(firstPage);
        screen->setMonthTextField(month);
        screen->setDayTextField(day);
        screen->view()->addSubview(month);
        screen->view()->addSubview(day);
    }

    std::shared_ptr<SevenCyclesViewController> screen = screenByName<SevenCyclesViewController>("SevenCyclesViewController");
    std::shared_ptr<UITextField> month = std::make_shared<UITextField>();
    std::shared_ptr<UITextField> day = std::make_shared<UITextField>();
};

// The lines the application prints during one input, filled by the console sink that calculator()
// sets and cleared just before each calculation.
std::vector<std::string>& printedLines()
{
    static std::vector<std::string> lines;
    return lines;
}

Calculator& calculator()
{
    // The sink is set before the first Calculator is built, so lines printed while the screen
    // loads are collected too; a function-local static runs this once per process.
    static Calculator made = [] {
        Console::setSink([](std::string_view line) { printedLines().emplace_back(line); });
        return Calculator();
    }();
    return made;
}

// ICU turns any byte string into UTF-16, with ill-formed UTF-8 sequences replaced, and the parser
// must still give the same result on both forms.
void checkParserAgreesOnUTF16(std::string_view text)
{
    const auto utf16 = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    require(parseDecimalInteger(text) == parseDecimalInteger(std::u16string_view(utf16.getBuffer(), static_cast<std::size_t>(utf16.length()))));
}

// An error page is accepted only after "Error", alone or after "Calculating!". A result page must
// hold the segments in order, the first at offset 0, each later one strictly after the previous
// end, and the last ending the HTML. Example: segments {"<p>", "</p>"} and "<p>1</p>": "<p>" at 0,
// at = 3; "</p>" found at 4 > 3, at = 8 = size, so it passes.
void checkShownPage(const std::string& html)
{
    const auto lines = printedLines();
    if (html == SevenCyclesPages::errorPage()) {
        require(lines == std::vector<std::string> { "Error" } || lines == std::vector<std::string> { "Calculating!", "Error" });
        return;
    }
    require(lines == std::vector<std::string> { "Calculating!" });
    const auto& segments = SevenCyclesPages::resultSegments();
    std::size_t at = 0;
    for (std::size_t index = 0; index < segments.size(); ++index) {
        const auto found = html.find(segments[index], at);
        require(found != std::string::npos && (index > 0 || found == 0));
        require(index == 0 || found > at); // a date text between each two segments
        at = found + segments[index].size();
    }
    require(at == html.size());
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The month text, a NUL, the day text; fields are short on a phone.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Longer inputs are skipped, since they say nothing more about short fields.
    if (size > 256) {
        return 0;
    }
    // Without a NUL the whole input is the month text and the day text is empty.
    const auto separator = input.find('\0');
    const auto monthText = input.substr(0, separator);
    const auto dayText = separator == std::string_view::npos ? std::string_view() : input.substr(separator + 1);
    checkParserAgreesOnUTF16(monthText);
    checkParserAgreesOnUTF16(dayText);

    // The same screen and fields are reused across inputs; only the web view and the texts change.
    auto& [screen, month, day] = calculator();
    // A new web view for each input, so its load count covers this calculation alone.
    const auto webView = std::make_shared<WKWebView>();
    screen->setWebView(webView);
    month->setText(std::string(monthText));
    day->setText(std::string(dayText));
    // Cleared after the texts are set, so only what the calculation prints is checked.
    printedLines().clear();

    screen->calculateSevenCycles(nullptr);

    // Exactly one load, an HTML load with no base URL.
    require(webView->loadCount() == 1);
    const auto* shown = std::get_if<WKWebViewHTMLLoad>(webView->lastLoad());
    require(shown != nullptr && !shown->baseURL);
    checkShownPage(shown->html);
    return 0;
}
