#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

// Decodes an archived object: here the attributes of a storyboard scene.
class NSCoder {
public:
    explicit NSCoder(nlohmann::json values = nlohmann::json::object());

    // A damaged archive (anything but a JSON object) decodes nothing.
    bool canDecode() const;
    std::optional<std::string> decodeString(std::string_view key) const;
    const nlohmann::json& values() const { return values_; }

private:
    nlohmann::json values_;
};
