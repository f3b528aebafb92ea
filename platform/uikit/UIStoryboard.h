#pragma once

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/StoryboardDocument.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <string_view>

// Creates screens from a storyboard file of a bundle. Each instantiation makes fresh
// screens: the class through the runtime with a coder, the scene's views, then the
// outlets, actions and segues; children of containers come along at once.
class UIStoryboard : public NSObject {
public:
    explicit UIStoryboard(StoryboardDocument document);

    // "<name>.storyboard" of the bundle (none: the main bundle). Throws std::runtime_error
    // when the file is missing or not a valid storyboard.
    static std::shared_ptr<UIStoryboard> storyboardWithNameBundle(std::string_view name, const std::shared_ptr<NSBundle>& bundle);

    std::shared_ptr<UIViewController> instantiateInitialViewController();
    // Throws std::invalid_argument when no scene has the identifier.
    std::shared_ptr<UIViewController> instantiateViewControllerWithIdentifier(std::string_view identifier);

    const StoryboardDocument& document() const { return document_; }

private:
    std::shared_ptr<UIViewController> instantiateScene(const StoryboardScene& scene);
    std::shared_ptr<UIViewController> createController(const StoryboardScene& scene);
    std::shared_ptr<UIView> createViews(const StoryboardScene& scene);
    void connect(const StoryboardScene& scene, const std::shared_ptr<UIViewController>& controller, const std::shared_ptr<UIView>& root);
    void addChildren(const StoryboardScene& scene, const std::shared_ptr<UIViewController>& controller);
    void performSegue(const StoryboardSegue& segue, const std::shared_ptr<UIViewController>& source);

    StoryboardDocument document_;
};
