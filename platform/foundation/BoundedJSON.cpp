#include "platform/foundation/BoundedJSON.h"

namespace {
using nlohmann::json;

// Builds the document as nlohmann-json's own DOM parser does, but stops the parse as soon
// as the nesting passes the bound, so a deep document costs no more than its first levels.
class DepthLimitedBuilder {
public:
    DepthLimitedBuilder(json& result, std::size_t depthBound)
        : builder_(result, false)
        , depthBound_(depthBound)
    {
    }

    bool tooDeep() const { return tooDeep_; }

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
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    bool enter()
    {
        tooDeep_ = ++depth_ > depthBound_;
        return !tooDeep_;
    }
    bool leave()
    {
        --depth_;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> builder_;
    std::size_t depthBound_;
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
};

template <class Input>
std::variant<json, BoundedJSON::Refusal> parseWithin(Input&& input, std::size_t depthBound)
{
    json document;
    DepthLimitedBuilder builder(document, depthBound);
    if (!json::sax_parse(std::forward<Input>(input), &builder)) {
        return builder.tooDeep() ? BoundedJSON::Refusal::NestedTooDeeply : BoundedJSON::Refusal::NotJSON;
    }
    return document;
}
}

std::string_view BoundedJSON::reason(Refusal refusal)
{
    return refusal == Refusal::NestedTooDeeply ? "nested too deeply" : "not JSON";
}

std::variant<json, BoundedJSON::Refusal> BoundedJSON::parse(std::string_view text, std::size_t depthBound)
{
    return parseWithin(text, depthBound);
}

std::variant<json, BoundedJSON::Refusal> BoundedJSON::parse(std::istream& input, std::size_t depthBound)
{
    return parseWithin(input, depthBound);
}
