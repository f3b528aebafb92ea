/*
 * Parses a storyboard given as JSON into scenes, each with its elements, outlets, actions, segues
 * and relationships to other scenes. parse builds each scene with parseScene, which checks only
 * what lies within that scene, and then check fills sceneIndex_, resolves every reference between
 * scenes and elements, and ends with checkRelationships. Any failure throws std::runtime_error
 * with a message beginning "storyboard: ". scene looks up ids through sceneIndex_, so it relies on
 * check having run.
 */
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

// Absent, non-string and empty values are all refused with the same message.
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

// An absent key yields a shared static empty array, so callers can loop over the result either way
// and the reference stays valid after the call.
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

// A scene without "class" gets the base class of its kind; ViewController, like any value outside
// the switch, gives UIViewController.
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

// The id is read first so that a missing or unknown type can be reported with it; the element's
// JSON is passed along as the third member.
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
    // A segue without kind is a show segue; any kind other than show or present is refused.
    const auto kind = optionalString(segue, "kind", where + " segue").value_or("show");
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
    // Only these four keys are copied into attributes, and each must be a string when present.
    for (const char* key : {"title", "tabItem", "tabIcon", "tableStyle"}) {
        if (const auto value = optionalString(scene, key, where)) {
            parsed.attributes[key] = *value;
        }
    }
    std::set<std::string> elementIds;
    for (const auto& element : optionalArray(scene, "elements", where)) {
        parsed.elements.push_back(parseElement(element, where));
        // The element is pushed before the duplicate test so that its id can be named in the
        // message from the vector's back.
        if (!elementIds.insert(parsed.elements.back().id).second) {
            fail(where + ": two elements have the id \"" + parsed.elements.back().id + "\"");
        }
    }
    if (const auto outlets = scene.find("outlets"); outlets != scene.end()) {
        if (!outlets->is_object()) {
            fail(where + ": \"outlets\" must be an object");
        }
        // Here an outlet only has to name some element id as a string; whether that element exists
        // in the scene is checked later in check.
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
        // Relationship ids may name any scene, including ones parsed later, which is why they are
        // resolved only in check.
        parsed.relationships.push_back(child.get<std::string>());
    }
    return parsed;
}

std::set<std::string> elementIds(const StoryboardScene& scene)
{
    std::set<std::string> ids;
    for (const auto& element : scene.elements) {
        ids.insert(element.id);
    }
    return ids;
}
}

StoryboardDocument StoryboardDocument::parse(const json& document)
{
    if (!document.is_object()) {
        fail("the document must be a JSON object");
    }
    StoryboardDocument parsed;
    // initialScene is required even when scenes is absent, in which case check fails because no
    // scene matches it.
    parsed.initialScene_ = requiredString(document, "initialScene", "the document");
    for (const auto& scene : optionalArray(document, "scenes", "the document")) {
        parsed.scenes_.push_back(parseScene(scene));
    }
    parsed.check();
    return parsed;
}

void StoryboardDocument::check()
{
    // sceneIndex_ is filled in the same pass that finds duplicate ids: emplace keeps the first
    // index and the duplicate fails. Storyboard identifiers are optional but must be distinct
    // among the scenes that have one.
    std::set<std::string> identifiers;
    for (std::size_t index = 0; index < scenes_.size(); ++index) {
        const auto& scene = scenes_[index];
        if (!sceneIndex_.emplace(scene.id, index).second) {
            fail("two scenes have the id \"" + scene.id + "\"");
        }
        if (scene.storyboardIdentifier && !identifiers.insert(*scene.storyboardIdentifier).second) {
            fail("two scenes have the identifier \"" + *scene.storyboardIdentifier + "\"");
        }
    }
    const auto known = [&](const std::string& id) { return sceneIndex_.contains(id); };
    if (!known(initialScene_)) {
        fail("the initial scene \"" + initialScene_ + "\" does not exist");
    }
    for (const auto& scene : scenes_) {
        const auto where = "scene \"" + scene.id + "\"";
        // Outlets, actions and segues may only name elements of their own scene, while segue
        // destinations and relationships may name any scene.
        const auto elements = elementIds(scene);
        for (const auto& [outlet, element] : scene.outlets) {
            if (!elements.contains(element)) {
                fail(where + ": outlet " + outlet + " names no element of the scene");
            }
        }
        for (const auto& action : scene.actions) {
            if (!elements.contains(action.element)) {
                fail(where + ": an action names no element of the scene");
            }
        }
        for (const auto& segue : scene.segues) {
            if (!elements.contains(segue.element) || !known(segue.destination)) {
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
    // Runs last, since it resolves relationships through sceneIndex_ with at and relies on every
    // child id being known.
    checkRelationships();
}

// Containers instantiate their children at once, each child afresh: one instantiation makes the
// scene's whole tree of relationships. A loop would never end, and a scene reached twice on each
// level doubles the tree per level, so the tree is counted (each scene once, without recursion).
void StoryboardDocument::checkRelationships() const
{
    // An iterative depth-first walk: OnPath marks scenes on the current chain, so meeting one
    // again is a loop, and Done scenes already hold their final count in screens.
    enum class Visit : unsigned char { NotYet, OnPath, Done };
    struct Step {
        std::size_t scene;
        std::size_t nextChild;
    };
    std::vector<Visit> visits(scenes_.size(), Visit::NotYet);
    // Each scene counts itself plus the full count of every child it names, so a child listed
    // twice or reached from two parents counts each time. For example, a tab bar naming B and C,
    // both navigation controllers with root D, counts 1 + 2 + 2 = 5.
    std::vector<std::size_t> screens(scenes_.size(), 1);
    std::vector<Step> path;
    for (std::size_t start = 0; start < scenes_.size(); ++start) {
        if (visits[start] != Visit::NotYet) {
            continue;
        }
        visits[start] = Visit::OnPath;
        path.push_back({start, 0});
        while (!path.empty()) {
            // The reference is taken again on each turn because push_back may move the vector's
            // elements; after a push the loop continues without using it.
            auto& step = path.back();
            const auto& scene = scenes_[step.scene];
            if (step.nextChild < scene.relationships.size()) {
                const auto child = sceneIndex_.at(scene.relationships[step.nextChild++]);
                if (visits[child] == Visit::OnPath) {
                    fail("scene \"" + scenes_[child].id + "\" contains itself through its relationships");
                }
                // A Done child is not walked again; its count is simply added when this scene
                // finishes.
                if (visits[child] == Visit::NotYet) {
                    visits[child] = Visit::OnPath;
                    path.push_back({child, 0});
                }
                continue;
            }
            // All children are Done by now, so their counts are final; the sum is capped at
            // maximumScreensAtOnce + 1 so that it cannot overflow and still fails the test below.
            for (const auto& child : scene.relationships) {
                screens[step.scene] = std::min(screens[step.scene] + screens[sceneIndex_.at(child)], maximumScreensAtOnce + 1);
            }
            if (screens[step.scene] > maximumScreensAtOnce) {
                fail("scene \"" + scene.id + "\" would make more than " + std::to_string(maximumScreensAtOnce)
                    + " screens at once through its relationships");
            }
            visits[step.scene] = Visit::Done;
            path.pop_back();
        }
    }
}

const StoryboardScene& StoryboardDocument::scene(std::string_view id) const
{
    // An unknown id throws like a parse failure rather than returning null.
    const auto found = sceneIndex_.find(std::string(id));
    if (found == sceneIndex_.end()) {
        fail("no scene \"" + std::string(id) + "\"");
    }
    return scenes_[found->second];
}

// Compares each optional identifier with the given one, so scenes without an identifier never
// match; check makes identifiers distinct, so at most one can.
const StoryboardScene* StoryboardDocument::sceneWithIdentifier(std::string_view storyboardIdentifier) const
{
    const auto found = std::find_if(scenes_.begin(), scenes_.end(),
        [&](const auto& scene) { return scene.storyboardIdentifier == storyboardIdentifier; });
    return found == scenes_.end() ? nullptr : &*found;
}
