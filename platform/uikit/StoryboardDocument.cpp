#include "platform/uikit/StoryboardDocument.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace {
using nlohmann::json;

[[noreturn]] void fail(const std::string& message)
{
    throw std::runtime_error("storyboard: " + message);
}

std::string requiredString(const json& object, const char* key, const std::string& where)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
        fail(where + " needs a non-empty string \"" + key + "\"");
    }
    return found->get<std::string>();
}

std::optional<std::string> optionalString(const json& object, const char* key, const std::string& where)
{
    const auto found = object.find(key);
    if (found == object.end()) {
        return std::nullopt;
    }
    if (!found->is_string()) {
        fail(where + ": \"" + key + "\" must be a string");
    }
    return found->get<std::string>();
}

const json& optionalArray(const json& object, const char* key, const std::string& where)
{
    static const json empty = json::array();
    const auto found = object.find(key);
    if (found == object.end()) {
        return empty;
    }
    if (!found->is_array()) {
        fail(where + ": \"" + key + "\" must be an array");
    }
    return *found;
}

StoryboardSceneKind sceneKind(const std::string& kind, const std::string& where)
{
    static const std::map<std::string, StoryboardSceneKind> kinds {
        {"viewController", StoryboardSceneKind::ViewController},
        {"tableViewController", StoryboardSceneKind::TableViewController},
        {"navigationController", StoryboardSceneKind::NavigationController},
        {"tabBarController", StoryboardSceneKind::TabBarController},
    };
    const auto found = kinds.find(kind);
    if (found == kinds.end()) {
        fail(where + ": unknown kind \"" + kind + "\"");
    }
    return found->second;
}

std::string baseClass(StoryboardSceneKind kind)
{
    switch (kind) {
    case StoryboardSceneKind::TableViewController:
        return "UITableViewController";
    case StoryboardSceneKind::NavigationController:
        return "UINavigationController";
    case StoryboardSceneKind::TabBarController:
        return "UITabBarController";
    case StoryboardSceneKind::ViewController:
        break;
    }
    return "UIViewController";
}

std::string elementClass(const std::string& type, const std::string& where)
{
    static const std::map<std::string, std::string> classes {
        {"label", "UILabel"}, {"button", "UIButton"}, {"textField", "UITextField"}, {"webView", "WKWebView"}};
    const auto found = classes.find(type);
    if (found == classes.end()) {
        fail(where + ": unknown element type \"" + type + "\"");
    }
    return found->second;
}

StoryboardElement parseElement(const json& element, const std::string& where)
{
    if (!element.is_object()) {
        fail(where + ": every element must be an object");
    }
    const auto id = requiredString(element, "id", where + " element");
    return {id, elementClass(requiredString(element, "type", where + " element " + id), where), element};
}

StoryboardSegue parseSegue(const json& segue, const std::string& where)
{
    if (!segue.is_object()) {
        fail(where + ": every segue must be an object");
    }
    const auto kind = segue.value("kind", std::string("show"));
    if (kind != "show" && kind != "present") {
        fail(where + ": segue kind must be \"show\" or \"present\"");
    }
    return {requiredString(segue, "element", where + " segue"), requiredString(segue, "destination", where + " segue"),
        kind == "show" ? StoryboardSegueKind::Show : StoryboardSegueKind::Present};
}

StoryboardScene parseScene(const json& scene)
{
    if (!scene.is_object()) {
        fail("every scene must be an object");
    }
    StoryboardScene parsed;
    parsed.id = requiredString(scene, "id", "a scene");
    const auto where = "scene \"" + parsed.id + "\"";
    parsed.kind = sceneKind(requiredString(scene, "kind", where), where);
    parsed.className = optionalString(scene, "class", where).value_or(baseClass(parsed.kind));
    parsed.storyboardIdentifier = optionalString(scene, "storyboardIdentifier", where);
    parsed.attributes = json::object();
    for (const char* key : {"title", "tabItem", "tabIcon", "tableStyle"}) {
        if (const auto value = optionalString(scene, key, where)) {
            parsed.attributes[key] = *value;
        }
    }
    std::set<std::string> elementIds;
    for (const auto& element : optionalArray(scene, "elements", where)) {
        parsed.elements.push_back(parseElement(element, where));
        if (!elementIds.insert(parsed.elements.back().id).second) {
            fail(where + ": two elements have the id \"" + parsed.elements.back().id + "\"");
        }
    }
    if (const auto outlets = scene.find("outlets"); outlets != scene.end()) {
        if (!outlets->is_object()) {
            fail(where + ": \"outlets\" must be an object");
        }
        for (const auto& [name, element] : outlets->items()) {
            if (!element.is_string()) {
                fail(where + ": outlet " + name + " must name an element");
            }
            parsed.outlets.emplace(name, element.get<std::string>());
        }
    }
    for (const auto& action : optionalArray(scene, "actions", where)) {
        if (!action.is_object()) {
            fail(where + ": every action must be an object");
        }
        parsed.actions.push_back({requiredString(action, "element", where + " action"), requiredString(action, "selector", where + " action")});
    }
    for (const auto& segue : optionalArray(scene, "segues", where)) {
        parsed.segues.push_back(parseSegue(segue, where));
    }
    for (const auto& child : optionalArray(scene, "relationships", where)) {
        if (!child.is_string()) {
            fail(where + ": relationships name scenes by id");
        }
        parsed.relationships.push_back(child.get<std::string>());
    }
    return parsed;
}

// Containers instantiate their children at once, so their relationships must not loop.
void checkRelationshipsAcyclic(const StoryboardDocument& document, const StoryboardScene& scene, std::vector<std::string>& path)
{
    if (std::find(path.begin(), path.end(), scene.id) != path.end()) {
        fail("scene \"" + scene.id + "\" contains itself through its relationships");
    }
    path.push_back(scene.id);
    for (const auto& child : scene.relationships) {
        checkRelationshipsAcyclic(document, document.scene(child), path);
    }
    path.pop_back();
}

bool hasElement(const StoryboardScene& scene, const std::string& id)
{
    return std::any_of(scene.elements.begin(), scene.elements.end(), [&](const auto& element) { return element.id == id; });
}
}

StoryboardDocument StoryboardDocument::parse(const json& document)
{
    if (!document.is_object()) {
        fail("the document must be a JSON object");
    }
    StoryboardDocument parsed;
    parsed.initialScene_ = requiredString(document, "initialScene", "the document");
    for (const auto& scene : optionalArray(document, "scenes", "the document")) {
        parsed.scenes_.push_back(parseScene(scene));
    }
    parsed.check();
    return parsed;
}

void StoryboardDocument::check() const
{
    std::set<std::string> ids;
    std::set<std::string> identifiers;
    for (const auto& scene : scenes_) {
        if (!ids.insert(scene.id).second) {
            fail("two scenes have the id \"" + scene.id + "\"");
        }
        if (scene.storyboardIdentifier && !identifiers.insert(*scene.storyboardIdentifier).second) {
            fail("two scenes have the identifier \"" + *scene.storyboardIdentifier + "\"");
        }
    }
    const auto known = [&](const std::string& id) { return ids.contains(id); };
    if (!known(initialScene_)) {
        fail("the initial scene \"" + initialScene_ + "\" does not exist");
    }
    for (const auto& scene : scenes_) {
        const auto where = "scene \"" + scene.id + "\"";
        for (const auto& [outlet, element] : scene.outlets) {
            if (!hasElement(scene, element)) {
                fail(where + ": outlet " + outlet + " names no element of the scene");
            }
        }
        for (const auto& action : scene.actions) {
            if (!hasElement(scene, action.element)) {
                fail(where + ": an action names no element of the scene");
            }
        }
        for (const auto& segue : scene.segues) {
            if (!hasElement(scene, segue.element) || !known(segue.destination)) {
                fail(where + ": a segue names no element of the scene or no scene");
            }
        }
        for (const auto& child : scene.relationships) {
            if (!known(child)) {
                fail(where + ": relationship to unknown scene \"" + child + "\"");
            }
        }
        if (scene.kind == StoryboardSceneKind::NavigationController && scene.relationships.size() != 1) {
            fail(where + ": a navigation controller needs exactly one root scene");
        }
    }
    for (const auto& scene : scenes_) {
        std::vector<std::string> path;
        checkRelationshipsAcyclic(*this, scene, path);
    }
}

const StoryboardScene& StoryboardDocument::scene(std::string_view id) const
{
    const auto found = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& scene) { return scene.id == id; });
    if (found == scenes_.end()) {
        fail("no scene \"" + std::string(id) + "\"");
    }
    return *found;
}

const StoryboardScene* StoryboardDocument::sceneWithIdentifier(std::string_view storyboardIdentifier) const
{
    const auto found = std::find_if(scenes_.begin(), scenes_.end(),
        [&](const auto& scene) { return scene.storyboardIdentifier == storyboardIdentifier; });
    return found == scenes_.end() ? nullptr : &*found;
}
