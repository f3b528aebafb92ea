#include "platform/services/PushPayload.h"

#include <algorithm>

namespace {
constexpr std::size_t descriptionBytesPerMessageByte = 16;
constexpr std::size_t descriptionBytesForAnyMessage = 64 * 1024;

// Builds the document as nlohmann-json's own DOM parser does, but stops the parse as soon
// as the nesting passes the limit, so a deep message costs no more than its first levels,
// or as soon as the caller has abandoned it.
class DepthLimitedBuilder {
public:
    using json = nlohmann::json;

    DepthLimitedBuilder(json& result, const std::function<bool()>& abandoned)
        : builder_(result, false)
        , abandoned_(abandoned)
    {
    }

    bool tooDeep() const { return tooDeep_; }
    bool wasAbandoned() const { return wasAbandoned_; }
    bool numberOutOfRange() const { return numberOutOfRange_; }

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
        numberOutOfRange_ = dynamic_cast<const json::out_of_range*>(&error) != nullptr;
        return false;
    }

private:
    bool enter()
    {
        tooDeep_ = ++depth_ > PushPayload::maximumDepth;
        wasAbandoned_ = abandoned_ && abandoned_();
        return !tooDeep_ && !wasAbandoned_;
    }
    bool leave()
    {
        --depth_;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> builder_;
    const std::function<bool()>& abandoned_;
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
    bool wasAbandoned_ = false;
    bool numberOutOfRange_ = false;
};

std::string_view whyUnreadable(const DepthLimitedBuilder& builder)
{
    if (builder.tooDeep()) {
        return "nested too deeply";
    }
    if (builder.wasAbandoned()) {
        return "abandoned";
    }
    return builder.numberOutOfRange() ? "a number out of range" : "not JSON";
}
}

std::variant<NSDictionary, PushPayload::Refusal> PushPayload::parse(std::string_view bytes, const std::function<bool()>& abandoned)
{
    if (bytes.size() > maximumBytes) {
        return Refusal {"too large"};
    }
    NSDictionary payload;
    DepthLimitedBuilder builder(payload, abandoned);
    if (!nlohmann::json::sax_parse(bytes, &builder)) {
        return Refusal {whyUnreadable(builder)};
    }
    if (!payload.is_object()) {
        return Refusal {"not a JSON object"};
    }
    if (!describedLength(payload, maximumDescriptionBytes(bytes.size()))) {
        return Refusal {"too large to print"};
    }
    return payload;
}

std::size_t PushPayload::maximumDescriptionBytes(std::size_t messageBytes)
{
    return std::max(descriptionBytesForAnyMessage, descriptionBytesPerMessageByte * messageBytes);
}
