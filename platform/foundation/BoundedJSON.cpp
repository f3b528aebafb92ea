/*
 * Parses JSON through nlohmann-json's SAX interface. A builder forwards each event to the
 * library's DOM builder and counts nesting as objects and arrays open and close. Both parse
 * overloads go through parseWithin, which returns the built document or, when sax_parse fails, the
 * refusal the builder recorded. That refusal starts as NotJSON, so any failure the builder does
 * not classify is reported as not JSON; reason turns each refusal into its text.
 */
#include "platform/foundation/BoundedJSON.h"

namespace {
using nlohmann::json;

// Builds the document as nlohmann-json's own DOM parser does, but stops the parse as soon
// as the nesting passes the bound, so a deep document costs no more than its first levels,
// or as soon as the caller has abandoned it.
class DepthLimitedBuilder {
public:
    DepthLimitedBuilder(json& result, std::size_t depthBound, const std::function<bool()>& abandoned)
        : builder_(result, false)
        , depthBound_(depthBound)
        , abandoned_(abandoned)
    {
    }

    BoundedJSON::Refusal refusal() const { return refusal_; }

    bool null() { return builder_.null(); }
    bool boolean(bool value) { return builder_.boolean(value); }
    bool number_integer(json::number_integer_t value) { return builder_.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return builder_.number_unsigned(value); }
    bool number_float(json::number_float_t value, const json::string_t& text) { return builder_.number_float(value, text); }
    bool string(json::string_t& value) { return builder_.string(value); }
    bool binary(json::binary_t& value) { return builder_.binary(value); }
    bool key(json::string_t& value) { return builder_.key(value); }
    bool start_object(std::size_t elements) { return enter() && builder_.start_object(elements); }
    bool end_object() { return leave() && builder_.end_object(); }
    bool start_array(std::size_t elements) { return enter() && builder_.start_array(elements); }
    bool end_array() { return leave() && builder_.end_array(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        // Only the library's out_of_range, which it raises for a number it cannot hold, gets a
        // refusal of its own; every other error keeps NotJSON.
        if (dynamic_cast<const json::out_of_range*>(&error)) {
            refusal_ = BoundedJSON::Refusal::NumberOutOfRange;
        }
        return false;
    }

private:
    bool enter()
    {
        // The outermost object or array is depth 1. With the bound 64, sixty-four nested levels
        // open and the sixty-fifth is refused before the DOM builder sees it.
        if (++depth_ > depthBound_) {
            refusal_ = BoundedJSON::Refusal::NestedTooDeeply;
            return false;
        }
        // The caller is asked only as an object or array opens, so a long run of flat values is
        // never interrupted.
        if (abandoned_ && abandoned_()) {
            refusal_ = BoundedJSON::Refusal::Abandoned;
            return false;
        }
        return true;
    }
    bool leave()
    {
        // An end only follows a start that enter let through, because a refused start stops the
        // parse; so the count never drops below zero.
        --depth_;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> builder_;
    std::size_t depthBound_;
    // This holds a reference, so the caller's function must outlive the parse, as it does within
    // parseWithin.
    const std::function<bool()>& abandoned_;
    std::size_t depth_ = 0;
    BoundedJSON::Refusal refusal_ = BoundedJSON::Refusal::NotJSON;
};

template <class Input>
std::variant<json, BoundedJSON::Refusal> parseWithin(Input&& input, std::size_t depthBound, const std::function<bool()>& abandoned)
{
    json document;
    DepthLimitedBuilder builder(document, depthBound, abandoned);
    if (!json::sax_parse(std::forward<Input>(input), &builder)) {
        return builder.refusal();
    }
    return document;
}
}

std::string_view BoundedJSON::reason(Refusal refusal)
{
    switch (refusal) {
    case Refusal::NestedTooDeeply:
        return "nested too deeply";
    case Refusal::NumberOutOfRange:
        return "a number out of range";
    case Refusal::Abandoned:
        return "abandoned";
    case Refusal::NotJSON:
        break;
    }
    return "not JSON";
}

std::variant<json, BoundedJSON::Refusal> BoundedJSON::parse(std::string_view text, std::size_t depthBound, const std::function<bool()>& abandoned)
{
    return parseWithin(text, depthBound, abandoned);
}

std::variant<json, BoundedJSON::Refusal> BoundedJSON::parse(std::istream& input, std::size_t depthBound)
{
    return parseWithin(input, depthBound, nullptr);
}
