#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A storyboard file, parsed and checked: its scenes, their elements and connections.
// The JSON schema is documented in resources/Main.storyboard.md.
struct StoryboardElement {
    std::string id;
    std::string className;
    nlohmann::json attributes;
};

struct StoryboardConnection {
    std::string element;
    std::string target;
};

enum class StoryboardSegueKind { Show, Present };

struct StoryboardSegue {
    std::string element;
    std::string destination;
    StoryboardSegueKind kind;
};

enum class StoryboardSceneKind { ViewController, TableViewController, NavigationController, TabBarController };

struct StoryboardScene {
    std::string id;
    StoryboardSceneKind kind;
    std::string className;
    std::optional<std::string> storyboardIdentifier;
    nlohmann::json attributes;
    std::vector<StoryboardElement> elements;
    std::map<std::string, std::string> outlets;
    std::vector<StoryboardConnection> actions;
    std::vector<StoryboardSegue> segues;
    std::vector<std::string> relationships;
};

class StoryboardDocument {
public:
    // Screens that one instantiation may make: a container and everything it contains.
    static constexpr std::size_t maximumScreensAtOnce = 1000;

    // Throws std::runtime_error naming the fault when the document is not a valid storyboard.
    static StoryboardDocument parse(const nlohmann::json& document);

    const StoryboardScene& initialScene() const { return scene(initialScene_); }
    const StoryboardScene& scene(std::string_view id) const;
    const StoryboardScene* sceneWithIdentifier(std::string_view storyboardIdentifier) const;
    const std::vector<StoryboardScene>& scenes() const { return scenes_; }

private:
    void check();
    void checkRelationships() const;

    std::vector<StoryboardScene> scenes_;
    std::unordered_map<std::string, std::size_t> sceneIndex_;
    std::string initialScene_;
};
