/*
 * Loads a storyboard document from a bundle and turns its scenes into live screens. Each
 * instantiation creates the controller through the runtime and builds a root view with one subview
 * per element. It hands that root to the controller, wires outlets, button actions and segues,
 * then recursively instantiates related child scenes. Each segue tap builds its destination anew
 * and either pushes it onto the source's navigation controller or presents it. Faults in the file
 * throw; unknown classes and missing outlets are logged and skipped, so a partial screen can still
 * appear.
 */
#include "platform/uikit/UIStoryboard.h"

#include "platform/foundation/BoundedJSON.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/Runtime.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITableView.h"

#include <fstream>
#include <stdexcept>

namespace {
// Turns both parser refusals into runtime_error naming the path; nesting beyond maximumDepth also
// names that limit.
nlohmann::json readJSONFile(const std::string& path)
{
    std::ifstream file(path);
    auto document = BoundedJSON::parse(file);
    if (const auto* refusal = std::get_if<BoundedJSON::Refusal>(&document)) {
        throw std::runtime_error(*refusal == BoundedJSON::Refusal::NestedTooDeeply
                ? "storyboard: " + path + " is nested deeper than " + std::to_string(BoundedJSON::maximumDepth) + " levels"
                : "storyboard: " + path + " is not valid JSON");
    }
    return std::get<nlohmann::json>(std::move(document));
}
}

UIStoryboard::UIStoryboard(StoryboardDocument document)
    : document_(std::move(document))
{
}

std::shared_ptr<UIStoryboard> UIStoryboard::storyboardWithNameBundle(std::string_view name, const std::shared_ptr<NSBundle>& bundle)
{
    // A null bundle means the main bundle, as UIApplicationMain passes.
    const auto source = bundle ? bundle : NSBundle::mainBundle();
    const auto path = source->pathForResourceOfType(name, "storyboard");
    if (!path) {
        throw std::runtime_error("storyboard: no storyboard named \"" + std::string(name) + "\" in " + source->bundlePath().string());
    }
    // The document is parsed and checked once here; every later instantiation reads from this
    // copy.
    return std::make_shared<UIStoryboard>(StoryboardDocument::parse(readJSONFile(*path)));
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateInitialViewController()
{
    return instantiateScene(document_.initialScene());
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateViewControllerWithIdentifier(std::string_view identifier)
{
    const auto* scene = document_.sceneWithIdentifier(identifier);
    if (!scene) {
        // An unknown identifier throws invalid_argument, whereas a scene with an unknown class
        // only yields none.
        throw std::invalid_argument("storyboard: no scene with the identifier \"" + std::string(identifier) + "\"");
    }
    return instantiateScene(*scene);
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateScene(const StoryboardScene& scene)
{
    // A scene whose class is unknown or not a controller yields none, and none of its views or
    // children are built.
    auto controller = createController(scene);
    if (!controller) {
        return nullptr;
    }
    const auto root = createViews(scene);
    controller->adoptStoryboardView(root, sharedAs<UIStoryboard>());
    connect(scene, controller, root);
    addChildren(scene, controller);
    return controller;
}

std::shared_ptr<UIViewController> UIStoryboard::createController(const StoryboardScene& scene)
{
    NSCoder coder(scene.attributes);
    auto& runtime = Runtime::shared();
    // Checked first, so an unknown class is logged apart from one that exists but does not produce
    // a UIViewController.
    if (!runtime.hasClass(scene.className)) {
        Console::logError("unknown class " + scene.className + " in storyboard scene " + scene.id + "; its screen is not shown");
        return nullptr;
    }
    auto controller = std::dynamic_pointer_cast<UIViewController>(runtime.instantiate(scene.className, coder));
    if (!controller) {
        Console::logError("the screen of storyboard scene " + scene.id + " could not be created");
    }
    return controller;
}

std::shared_ptr<UIView> UIStoryboard::createViews(const StoryboardScene& scene)
{
    std::shared_ptr<UIView> root;
    // A table scene's root is itself a table view decoded from the scene attributes; every other
    // kind gets a plain view.
    if (scene.kind == StoryboardSceneKind::TableViewController) {
        NSCoder coder(scene.attributes);
        root = std::make_shared<UITableView>()->initWithCoder(coder);
    } else {
        root = std::make_shared<UIView>();
    }
    for (const auto& element : scene.elements) {
        NSCoder coder(element.attributes);
        // Elements whose class cannot be made, or is not a view, are left out without any log.
        if (auto view = std::dynamic_pointer_cast<UIView>(Runtime::shared().instantiate(element.className, coder))) {
            root->addSubview(view);
        }
    }
    return root;
}

void UIStoryboard::connect(const StoryboardScene& scene, const std::shared_ptr<UIViewController>& controller, const std::shared_ptr<UIView>& root)
{
    auto& runtime = Runtime::shared();
    for (const auto& [outlet, element] : scene.outlets) {
        // Each outlet is set through its setter name; a controller without that setter is logged
        // and the rest still connect.
        if (!runtime.perform(*controller, Runtime::outletSetter(outlet), root->viewWithIdentifier(element))) {
            Console::logError("storyboard scene " + scene.id + ": " + scene.className + " has no outlet " + outlet);
        }
    }
    for (const auto& action : scene.actions) {
        // Actions name a method on the controller; elements that are not buttons are ignored.
        if (const auto button = std::dynamic_pointer_cast<UIButton>(root->viewWithIdentifier(action.element))) {
            button->addTargetActionForControlEvents(controller, action.target, UIControlEvents::TouchUpInside);
        }
    }
    // The handler holds only weak references, so a button keeps neither its controller nor the
    // storyboard alive; once either is gone a tap does nothing.
    const std::weak_ptr<UIViewController> source = controller;
    const std::weak_ptr<UIStoryboard> storyboard = sharedAs<UIStoryboard>();
    for (const auto& segue : scene.segues) {
        if (const auto button = std::dynamic_pointer_cast<UIButton>(root->viewWithIdentifier(segue.element))) {
            button->addHandlerForControlEvents(
                [storyboard, segue, source] {
                    const auto from = source.lock();
                    if (const auto self = storyboard.lock(); self && from) {
                        self->performSegue(segue, from);
                    }
                },
                UIControlEvents::TouchUpInside);
        }
    }
}

void UIStoryboard::addChildren(const StoryboardScene& scene, const std::shared_ptr<UIViewController>& controller)
{
    std::vector<std::shared_ptr<UIViewController>> children;
    // Each relationship builds its whole child scene recursively; a child whose controller cannot
    // be created is dropped and the later ones move up.
    for (const auto& child : scene.relationships) {
        if (auto created = instantiateScene(document_.scene(child))) {
            children.push_back(std::move(created));
        }
    }
    // A tab bar gets every child in order, even none; a navigation controller gets only the first
    // as its root, and other kinds ignore the children built for them.
    if (const auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller)) {
        tabs->setViewControllers(std::move(children));
    } else if (const auto navigation = std::dynamic_pointer_cast<UINavigationController>(controller); navigation && !children.empty()) {
        navigation->pushViewControllerAnimated(children.front(), false);
    }
}

void UIStoryboard::performSegue(const StoryboardSegue& segue, const std::shared_ptr<UIViewController>& source)
{
    // A fresh destination is built on every tap; if it cannot be created, the tap does nothing.
    const auto destination = instantiateScene(document_.scene(segue.destination));
    if (!destination) {
        return;
    }
    const auto navigation = source->navigationController();
    // Show pushes only when the source sits in a navigation controller; otherwise, and always for
    // Present, the destination is presented.
    if (segue.kind == StoryboardSegueKind::Show && navigation) {
        navigation->pushViewControllerAnimated(destination, true);
    } else {
        source->presentViewControllerAnimatedCompletion(destination, true, nullptr);
    }
}
