/*
 * Tests how describeValue writes JSON in property-list style and how describedLength measures that
 * text, then checks file NSURLs and NSURLRequest defaults. Objects print in braces as "key =
 * value;" lines sorted by key, and arrays print in parentheses. Each nesting level is indented
 * four more spaces, and strings are quoted only when they are not a plain word. Control characters
 * are escaped and a typed backslash is doubled, so no printed text can pass for an escape.
 * describedLength must agree with the size of describeValue's text up to a limit.
 */
#include "platform/foundation/NSDescription.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSURLRequest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {
using testing::StartsWith;

// "aps" sorts before "gcm.message_id". That key is quoted because of its dots, and "0:1" because
// of its colon.
TEST(DescribeValue, PrintsAPayloadInPropertyListStyleWithSortedKeys)
{
    const auto payload = nlohmann::json::parse(R"({"gcm.message_id": "0:1", "aps": {"alert": "Hello"}})");

    EXPECT_EQ(describeValue(payload), "{\n"
                                      "    aps = {\n"
                                      "        alert = Hello;\n"
                                      "    };\n"
                                      "    \"gcm.message_id\" = \"0:1\";\n"
                                      "}");
}

// A string at the top level prints bare even with a space, while "a b" inside an array is quoted.
// true prints as 1, and the empty string prints as "".
TEST(DescribeValue, QuotesOnlyWhatIsNotAPlainWord)
{
    const std::pair<nlohmann::json, const char*> cases[] = {
        {"Hello world", "Hello world"},
        {nlohmann::json::parse(R"({"badge": 3, "sound": "", "title": "Aries \"2016\"", "silent": true})"),
            "{\n    badge = 3;\n    silent = 1;\n    sound = \"\";\n    title = \"Aries \\\"2016\\\"\";\n}"},
        {nlohmann::json::parse(R"([1, "a b"])"), "(\n    1,\n    \"a b\"\n)"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(describeValue(value), expected) << value.dump();
    }
}

// \n, \t and \r keep their short forms. Any other C0 or C1 control character, and DEL, prints as
// \U followed by four hex digits. Printable non-ASCII characters such as é, the no-break space and
// ♈ pass through unchanged.
TEST(DescribeValue, EscapesControlCharactersInKeysValuesAndBareStrings)
{
    const std::pair<nlohmann::json, const char*> cases[] = {
        {"red\x1b[31m", "red\\U001b[31m"},
        {"line\nnext\tcell\r", "line\\nnext\\tcell\\r"},
        {"\u009b2J", "\\U009b2J"},
        {"x\x7fy\x01", "x\\U007fy\\U0001"},
        {"Widder \u00e9\u00a0\u2648", "Widder \u00e9\u00a0\u2648"},
        {nlohmann::json {{"key\x1b", "value\u009b"}}, "{\n    \"key\\U001b\" = \"value\\U009b\";\n}"},
        {nlohmann::json {{"alert", "a\nb\x7f"}}, "{\n    alert = \"a\\nb\\U007f\";\n}"},
        // Typed literally, an escape's text must not print like the escape itself.
        {"\\U001b[2J", "\\\\U001b[2J"},
        {"C:\\new", "C:\\\\new"},
        {nlohmann::json {{"alert", "\\n"}}, "{\n    alert = \"\\\\n\";\n}"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(describeValue(value), expected) << value.dump();
    }
}

// For each value, a limit equal to the described length gives that length. One less gives
// std::nullopt, so nothing is returned once the text would exceed the limit.
TEST(DescribedLength, IsTheLengthOfTheDescriptionUpToTheLimitAndNoneBeyond)
{
    const nlohmann::json values[] = {
        "Hello world",
        "red\x1b[31m \\n \u009b",
        nlohmann::json::parse(R"({"gcm.message_id": "0:1", "aps": {"alert": "Hello", "badge": 3}, "sound": "", "x": null})"),
        nlohmann::json::parse(R"({"list": [1, -2.5, 1e300, true, false, [], {}, [[["deep"]]]], "key\u001b": "value\n"})"),
        nlohmann::json::array(),
        nlohmann::json::object(),
        42,
    };
    for (const auto& value : values) {
        const auto length = describeValue(value).size();
        EXPECT_EQ(describedLength(value, length), length) << value.dump();
        EXPECT_EQ(describedLength(value, length - 1), std::nullopt) << value.dump();
    }
}

// A space becomes %20, ä becomes its UTF-8 bytes %C3%A4, and %, # and ? become %25, %23 and %3F. A
// ".." segment is resolved before encoding, so path() equals the lexically normal path.
TEST(FileURL, PercentEncodesBlanksAndNonASCIIAndRoundTripsThePath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/Astro Vane/Widder \u00e4.html", "file:///tmp/Astro%20Vane/Widder%20%C3%A4.html"},
        {"/tmp/100% #1?.html", "file:///tmp/100%25%20%231%3F.html"},
        {"/tmp/pages/../aries.html", "file:///tmp/aries.html"},
    };
    for (const auto& [path, expected] : cases) {
        const auto url = NSURL::fileURLWithPath(path);
        EXPECT_EQ(url.absoluteString(), expected) << path;
        EXPECT_EQ(url.path(), std::filesystem::path(path).lexically_normal().string()) << path;
        EXPECT_TRUE(url.isFileURL());
    }
}

// A relative path is resolved against the current working directory.
TEST(FileURL, MakesARelativePathAbsolute)
{
    const auto url = NSURL::fileURLWithPath("pages/aries.html");

    EXPECT_THAT(url.absoluteString(), StartsWith("file:///"));
    EXPECT_EQ(url.path(), (std::filesystem::current_path() / "pages/aries.html").string());
}

// A request built from only a URL takes the protocol's cache policy and a 60-second timeout, and
// keeps a URL equal to the one it was given.
TEST(URLRequestDefaults, DefaultsToTheProtocolCachePolicyAndSixtySeconds)
{
    const NSURLRequest request(NSURL::fileURLWithPath("/tmp/aries.html"));

    EXPECT_EQ(request.cachePolicy(), NSURLRequestCachePolicy::UseProtocolCachePolicy);
    EXPECT_EQ(request.timeoutInterval(), 60.0);
    EXPECT_EQ(request.URL(), NSURL::fileURLWithPath("/tmp/aries.html"));
}
}
