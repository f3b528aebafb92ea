#pragma once

#include "platform/foundation/Runtime.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

// A screen of the application created the storyboard's way: "Astro_Vane.<className>" through the
// runtime with a coder of the scene's attributes; none when that fails or gives another class.
template <class Screen>
std::shared_ptr<Screen> screenByName(const std::string& className, const nlohmann::json& attributes = nlohmann::json::object())
{
    NSCoder coder(attributes);
    return std::dynamic_pointer_cast<Screen>(Runtime::shared().instantiate("Astro_Vane." + className, coder));
}
