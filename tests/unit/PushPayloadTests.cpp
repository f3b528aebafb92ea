/*
 * Tests PushPayload::parse, which turns raw bytes either into an NSDictionary or into a Refusal
 * carrying a short reason. It checks size, nesting depth, encoding, trailing text and number
 * range, plus an abandon callback. It also checks that describeValue keeps the description of an
 * accepted payload within maximumDescriptionBytes for its input size. refusalOf reduces each
 * result to its reason, or to accepted, so that the cases compare as strings.
 */
#include "platform/services/PushPayload.h"
#include "support/HostilePayloads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Builds levels nested objects; levels 3 gives {"a":{"a":{}}}, with levels - 1 closing braces
// after the innermost {}. levels must be at least 1, because levels - 1 is unsigned.
std::string nestedObjects(std::size_t levels)
{
    std::string text;
    for (std::size_t level = 1; level < levels; ++level) {
        text += R"({"a":)";
    }
    text += "{}";
    return text + std::string(levels - 1, '}');
}

// Passes the abandon callback on unchanged; the default is an empty std::function.
std::string refusalOf(std::string_view bytes, const std::function<bool()>& abandoned = nullptr)
{
    const auto parsed = PushPayload::parse(bytes, abandoned);
    const auto* refusal = std::get_if<PushPayload::Refusal>(&parsed);
    return refusal ? std::string(refusal->reason) : "accepted";
}

TEST(PushPayload, AcceptsObjectsWithinTheBoundsAndNamesWhyOthersAreRefused)
{
    // Exactly maximumBytes long: the wrapper {"text": " and "} take 12 bytes, as the assertion
    // after the loop confirms. Adding one space must then be refused as too large.
    const std::string largeButValid = R"({"text": ")" + std::string(PushPayload::maximumBytes - 12, 'x') + R"("})";
    const std::pair<std::string, const char*> cases[] = {
        {R"({"gcm.message_id": "0:1", "aps": {"alert": "Hello"}})", "accepted"},
        {nestedObjects(PushPayload::maximumDepth), "accepted"},
        {nestedObjects(PushPayload::maximumDepth + 1), "nested too deeply"},
        {nestedObjects(100'000), "nested too deeply"},
        {R"({"a":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}", "nested too deeply"},
        // Refused while reading: the unclosed rest never matters.
        {std::string(1'000'000, '['), "nested too deeply"},
        {largeButValid, "accepted"},
        {largeButValid + " ", "too large"},
        {std::string(PushPayload::maximumBytes + 1, ' '), "too large"},
        {"[1, 2, 3]", "not a JSON object"},
        {R"("Mercury")", "not a JSON object"},
        {"", "not JSON"},
        {"Mercury \x1b[31m turns", "not JSON"},
        {"{\"alert\": \"\xff\xfe\"}", "not JSON"},
        {"{\"alert\": \"\xc3\"}", "not JSON"},
        {R"({"a": 1} {"b": 2})", "not JSON"},
        {R"({"comment": -1e999})", "a number out of range"},
        {R"({"a": [1, {"b": 1e400}]})", "a number out of range"},
        {R"({"a": 1e308, "b": -99999999999999999999999})", "accepted"},
        {flatList(PushPayload::maximumBytes), "accepted"},
        {emptyArraysNestedDeep(PushPayload::maximumBytes), "too large to print"},
        {emptyArraysNestedDeep(4096), "too large to print"},
        {emptyArraysNestedDeep(200), "accepted"},
    };
    // Only the first 60 bytes are printed on failure, since some inputs run to a megabyte.
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(refusalOf(bytes), expected) << bytes.substr(0, 60);
    }
    ASSERT_EQ(largeButValid.size(), PushPayload::maximumBytes);
}

TEST(PushPayload, WhatIsAcceptedDescribesWithinItsBound)
{
    for (const auto& bytes : {flatList(PushPayload::maximumBytes), flatList(1000), emptyArraysNestedDeep(200),
             nestedObjects(PushPayload::maximumDepth)}) {
        const auto parsed = PushPayload::parse(bytes);
        ASSERT_TRUE(std::holds_alternative<NSDictionary>(parsed)) << bytes.substr(0, 60);
        EXPECT_LE(describeValue(std::get<NSDictionary>(parsed)).size(), PushPayload::maximumDescriptionBytes(bytes.size()));
    }
}

TEST(PushPayload, AnAbandonedParseStopsAtTheNextObjectOrArray)
{
    int asked = 0;
    // Returns true on its first call and counts each call. A count of 1 shows that parse asked
    // once, at the first array, and stopped there.
    const auto abandonAtOnce = [&] { return ++asked > 0; };
    EXPECT_EQ(refusalOf(emptyArraysNestedDeep(PushPayload::maximumBytes), abandonAtOnce), "abandoned");
    EXPECT_EQ(asked, 1);
    // A callback that never abandons leaves an ordinary payload accepted.
    EXPECT_EQ(refusalOf(R"({"gcm.message_id": "0:1"})", [] { return false; }), "accepted");
}

TEST(PushPayload, TheDeepestAcceptedPayloadIsDescribedInFull)
{
    const auto parsed = PushPayload::parse(nestedObjects(PushPayload::maximumDepth));
    const auto description = describeValue(std::get<NSDictionary>(parsed));
    // Expects 2 × maximumDepth − 1 newlines, so a description that dropped or shortened any level
    // fails this count.
    EXPECT_EQ(std::count(description.begin(), description.end(), '\n'), 2 * static_cast<long>(PushPayload::maximumDepth) - 1);
}

}
