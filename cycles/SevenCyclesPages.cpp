/*
 * Builds the calculator's result and error pages from fixed HTML pieces joined at compile time.
 * Eight segments surround the seven date texts, so resultPage only appends each date and the
 * segment that follows it. The static_asserts pin the length of every piece and every sum, so any
 * edit to a text must update them. fixedLength, their total, lets resultPage reserve the exact
 * size once. The error page is the shared head, a message and the page end, with no dates.
 */
#include "cycles/SevenCyclesPages.h"

#include <algorithm>

namespace {

// Joins string constants at compile time, so that every piece of a page is one constant.
template <const std::string_view&... Parts>
struct Joined {
    // Computed in a constant-evaluated lambda, so std::copy must be usable at compile time
    // (C++20); no terminating zero is stored.
    static constexpr auto characters = [] {
        // The array is sized by a fold over the parts' lengths, so it holds exactly their
        // characters.
        std::array<char, (Parts.size() + ...)> text {};
        // out walks the array; the comma fold sequences the copies left to right, so the parts
        // land in template order.
        auto out = text.begin();
        ((out = std::copy(Parts.begin(), Parts.end(), out)), ...);
        return text;
    }();
    // Views the static array, which lives for the whole program, so every value handed out stays
    // valid.
    static constexpr std::string_view value { characters.data(), characters.size() };
};

// Every style rule is followed by one blank; the rules are kept as they have always been
// written, including the negative padding and the rules that match nothing on these pages.
constexpr std::string_view head = R"(<!doctype html><html><head><meta charset="UTF-8">)"
    R"(<meta name="viewport" content="width=device-width, initial-scale=1.0">)"
    R"(<meta http-equiv="X-UA-Compatible" content="IE=edge">)"
    R"(<title>7 Planetary Cycles</title><style type="text/css">)"
    R"(html, body { margin: 0 !important; padding: -10px !important; height: 100% !important; width: 100% !important; background-color: #5C5C5C; } )"
    R"(h1 { font-size: 24px; font-weight:100; font-family:"Gill Sans", "Gill Sans MT", "Myriad Pro", "DejaVu Sans Condensed", Helvetica, Arial, sans-serif; } )"
    R"(p { text-align: justify !important; } )"
    R"(* { -ms-text-size-adjust: 100%; -webkit-text-size-adjust: 100%; } )"
    R"(.ExternalClass { width: 100%; } )"
    R"(div[style*="margin: 16px 0"] { margin: 0 !important; } )"
    R"(table, td { mso-table-lspace: 0pt !important; mso-table-rspace: 0pt !important; } )"
    R"(table { border-spacing: 0 !important; border-collapse: collapse !important; table-layout: fixed !important; margin: 0 auto !important; } )"
    R"(table table table { table-layout: auto; } )"
    R"(a[x-apple-data-detectors] { color: inherit !important; } )"
    R"(</style></head> <body width="100%" height="100%" bgcolor="#5C5C5C" style="margin: 0;"> )"
    R"(<table cellspacing="0" cellpadding="0" border="0" width="100%" style="background-color: #5C5C5C !important;">)"
    R"(<tr><td style="padding: 10px; font-family: sans-serif; font-size: 15px; mso-height-rule: exactly; line-height: 20px; color: #FFFFFF !important;">)";
// Pins the head's length; a change to the style or opening markup must also update segments[0],
// error and fixedLength, which include it.
static_assert(head.size() == 1369);

// Ends right after "Starts at ", so the Sun date text follows directly.
constexpr std::string_view banner = R"(<center><h1><span style="font-size: 32px; margin-top: 10px; line-height: 110%; ">Your 7 Planetary Cycle</span></h1> )"
    R"(</center> <br/> <h1>Sun Cycle </h1> <p><b><i>Starts at )";

// Descriptions: one paragraph of advice per cycle, plain text.
constexpr std::string_view sunDescription =
    R"(Push self forward and let yourself be seen: this is the season when influential people notice you and are willing to help. Polish your reputation, promote yourself and advertise what you offer. Step into the limelight at work and in your community, and say yes to the stage, the interview or the meeting you would normally avoid. It is an excellent time to send applications, present proposals and submit manuscripts, because the doors that seemed shut will open more easily now. Ask for favours, recommendations and introductions from those with power and standing. Help comes when you ask for it, so do not wait to be discovered; speak up, make your case and let the right people hear it.)";
constexpr std::string_view moonDescription =
    R"(Short term activities only are favoured while the Moon rules your year. Take short trips, move home or business, make quick changes and finish brief projects that can be wrapped up within a few weeks. Liquid and changeable things, from drinks to shifting plans, go very well now. It is a poor time to lend, to borrow or to gamble, and long-term projects begun in this cycle tend to drift, so save them for a steadier season.)";
constexpr std::string_view marsDescription =
    R"(Building business & accomplishment is the theme of this cycle, and a surge of energy carries you forward. Start the long-term projects you have been planning, but do not take on too much at once: pick the few that matter and give them your full strength. Obstacles and adversaries appear, and you have the courage to face them all squarely. Avoid quarrels, though, because a hot temper can undo in a day what you built in a month. Sales, negotiation and persuasion come naturally now; pitch your ideas, close the deals and win people over with enthusiasm. Channel the fire into your work and you will see real, lasting progress.)";
constexpr std::string_view mercuryDescription =
    R"(Mental and psychic energy strongest in this cycle, your mind is quick, curious and unusually perceptive. Use it for creativity, careful planning, study and the kind of learning that rewards concentration. Trust your intuition and write down your hunches, dreams and flashes of insight. Beware of nervousness and restlessness, and watch for deception in others and in yourself: read all the fine print twice. This is not the time to begin a serious relationship, to hire new staff, to return from a long trip or to buy property. Think, learn and prepare now, and act on your plans once the next cycle brings firmer ground beneath your feet.)";
constexpr std::string_view jupiterDescription =
    R"(Success period, time of completion: what you have been working towards now comes to fruition. Long journeys are favoured, whether across the world or into new ideas, and prosperity grows steadily. Matters of law go your way, and benevolence, both given and received, brings its own rewards. Deepen your spiritual study; make room for reflection. This is also the moment to let go of old wounds and grudges that have weighed on you for too long; forgive, close the chapter and move on. You are turning a corner, and the road ahead looks brighter than the one behind. Celebrate what you have finished and share your good fortune with others.)";
constexpr std::string_view venusDescription =
    R"(Good time for speculative transactions, pleasure and relaxation. Treat yourself to a holiday, enjoy the arts and surround yourself with beautiful, pleasing things. Short journeys, recreation and time with friends lift your spirits and refresh your creativity. Redecorate your home or workspace to suit your taste. Love and charm fill the air, so be generous with affection and open to delight. Work still matters, but let beauty set your pace.)";
constexpr std::string_view saturnDescription =
    R"(Critical, disruptive phase: the last cycle of your year asks for patience and caution. Do not start new projects now, because whatever begins under Saturn tends to stall or meet delays. Periods of gloom or despondency may come; remember that they are part of the cycle and will pass. Think before you act, weigh every choice twice and hold important decisions until after your birthday, when the new cycle brings fresh energy. Real estate and matters of the earth are the exception: land, buildings, gardens and long-standing family affairs can be handled well with steady, practical effort. Look after your health, sleep enough and keep your daily routines simple and calm. Use this time to rest, reflect and tidy up loose ends, clearing the ground for the new cycle that starts with your birthday. What you learn in these quiet weeks becomes the foundation of the year ahead.)";
// Each advice length is checked so that an edit shows up at compile time together with the segment
// sums that contain it.
static_assert(sunDescription.size() == 690);
static_assert(moonDescription.size() == 424);
static_assert(marsDescription.size() == 628);
static_assert(mercuryDescription.size() == 639);
static_assert(jupiterDescription.size() == 639);
static_assert(venusDescription.size() == 443);
static_assert(saturnDescription.size() == 877);

constexpr std::string_view afterDate = "</i></b></p> <p>";
// Saturn's date is followed by two blanks before its paragraph, the other dates by one.
constexpr std::string_view afterSaturnDate = "</i></b></p>  <p>";
// Closes one cycle's advice and opens the next heading; the planet name comes next, then nextDate.
constexpr std::string_view nextHeading = "</p> <br/> <h1>";
constexpr std::string_view nextDate = " Cycle </h1> <p><b><i>Starts at ";
constexpr std::string_view pageEnd = "</td></tr></table></body></html>";
// Used only in the last segment, to close Saturn's paragraph before the page end.
constexpr std::string_view lastParagraphEnd = "</p> ";

// Heading names for the cycles after Sun, whose heading is part of banner.
constexpr std::string_view moon = "Moon";
constexpr std::string_view mars = "Mars";
constexpr std::string_view mercury = "Mercury";
constexpr std::string_view jupiter = "Jupiter";
constexpr std::string_view venus = "Venus";
constexpr std::string_view saturn = "Saturn";

// Text that follows one cycle's date: its advice, then the heading and "Starts at " of the next
// cycle, so the next date can follow directly. The parts are passed by reference, which works
// because each is a namespace-scope constant.
template <const std::string_view& Description, const std::string_view& NextCycle>
using Segment = Joined<afterDate, Description, nextHeading, NextCycle, nextDate>;

constexpr std::string_view errorMessage = R"(<center><h1><span style="font-size: 32px; margin-top: 10px; ">Error!</span></h1></center><br/>)"
    R"(<p>You have not input your birthdate. Please fill the fields above and press "Calculate".</p>)";

// Order matters: segment i + 1 follows date i, so it carries cycle i's advice and the next cycle's
// heading; the last one carries Saturn's advice and the page end.
constexpr std::array<std::string_view, SevenCyclesPages::cycleCount + 1> segments {
    Joined<head, banner>::value,
    Segment<sunDescription, moon>::value,
    Segment<moonDescription, mars>::value,
    Segment<marsDescription, mercury>::value,
    Segment<mercuryDescription, jupiter>::value,
    Segment<jupiterDescription, venus>::value,
    Segment<venusDescription, saturn>::value,
    Joined<afterSaturnDate, saturnDescription, lastParagraphEnd, pageEnd>::value,
};
static_assert(segments[0].size() == 1540);
// E.g. afterDate 16 + Sun advice 690 + nextHeading 15 + "Moon" 4 + nextDate 32 = 757.
static_assert(segments[1].size() == 757);
static_assert(segments[2].size() == 491);
static_assert(segments[3].size() == 698);
static_assert(segments[4].size() == 709);
static_assert(segments[5].size() == 707);
static_assert(segments[6].size() == 512);
// 17 + Saturn advice 877 + lastParagraphEnd 5 + pageEnd 32 = 931.
static_assert(segments[7].size() == 931);

constexpr std::string_view error = Joined<head, errorMessage, pageEnd>::value;
// Head 1369 plus pageEnd 32 leaves 187 for the message.
static_assert(error.size() == 1588);

// Summed once at compile time so that resultPage need only add the dates' lengths.
constexpr std::size_t fixedLength = [] {
    std::size_t length = 0;
    for (const auto segment : segments) {
        length += segment.size();
    }
    return length;
}();
// 1540 + 757 + 491 + 698 + 709 + 707 + 512 + 931 = 6345.
static_assert(fixedLength == 6345);

}

namespace SevenCyclesPages {

// Views of static constants, valid for the whole program; nothing is copied until a caller makes a
// string.
std::string_view pageHead()
{
    return head;
}

const std::array<std::string_view, cycleCount + 1>& resultSegments()
{
    return segments;
}

std::string_view errorPage()
{
    return error;
}

// Yields segments[0], date 0, segments[1], ..., date 6, segments[7]; the dates go in unchanged, so
// any markup in them reaches the page as markup.
std::string resultPage(const std::array<std::string, cycleCount>& dateTexts)
{
    // E.g. seven dates totalling 200 characters give 6545, the page's exact final size.
    std::size_t length = fixedLength;
    for (const auto& date : dateTexts) {
        length += date.size();
    }
    std::string page;
    // With the exact length reserved, the appends below never reallocate.
    page.reserve(length);
    page += segments[0];
    for (std::size_t cycle = 0; cycle < cycleCount; ++cycle) {
        page += dateTexts[cycle];
        page += segments[cycle + 1];
    }
    return page;
}

}
