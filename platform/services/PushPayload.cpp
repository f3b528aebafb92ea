#include "platform/services/PushPayload.h"

namespace {
// Builds the document as nlohmann-json's own DOM parser does, but stops the parse as soon
// as the nesting passes the limit, so a deep message costs no more than its first levels.
class DepthLimitedBuilder {
public:
    using json = nlohmann::json;

    explicit DepthLimitedBuilder(json& result)
        : builder_(result, false)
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
        tooDeep_ = ++depth_ > PushPayload::maximumDepth;
        return !tooDeep_;
    }
    bool leave()
    {
        --depth_;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> builder_;
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
};
}

std::variant<NSDictionary, PushPayload::Refusal> PushPayload::parse(std::string_view bytes)
{
    if (bytes.size() > maximumBytes) {
        return Refusal {"too large"};
    }
    NSDictionary payload;
    DepthLimitedBuilder builder(payload);
    if (!nlohmann::json::sax_parse(bytes, &builder)) {
        return Refusal {builder.tooDeep() ? "nested too deeply" : "not JSON"};
    }
    if (!payload.is_object()) {
        return Refusal {"not a JSON object"};
    }
    return payload;
}
