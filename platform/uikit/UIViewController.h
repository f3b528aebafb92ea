#pragma once

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSCoder.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class UINavigationController;
class UITabBarController;
class UIStoryboard;

class UIViewController : public UIResponder {
public:
    // Initializers give this screen, or none when they fail (a damaged coder).
    virtual std::shared_ptr<UIViewController> initWithNibNameBundle(std::optional<std::string> nibName, std::shared_ptr<NSBundle> bundle);
    virtual std::shared_ptr<UIViewController> initWithCoder(NSCoder& coder);
    std::shared_ptr<UIViewController> init();

    // The root view, loaded on first access: loadView, then viewDidLoad, once.
    std::shared_ptr<UIView> view();
    // True once the view exists and the base viewDidLoad has run.
    bool isViewLoaded() const { return viewLoaded_; }
    virtual void loadView();
    virtual void viewDidLoad();
    virtual void didReceiveMemoryWarning();

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    const std::optional<std::string>& tabBarItemTitle() const { return tabBarItemTitle_; }
    // The icon of the screen's tab, named as the desktop's icon theme names it.
    const std::optional<std::string>& tabBarItemImageName() const { return tabBarItemImageName_; }
    const std::optional<std::string>& nibName() const { return nibName_; }
    std::shared_ptr<NSBundle> nibBundle() const { return nibBundle_; }
    std::shared_ptr<UIStoryboard> storyboard() const { return storyboard_; }

    std::shared_ptr<UIViewController> parentViewController() const { return parent_.lock(); }
    std::shared_ptr<UINavigationController> navigationController() const;
    std::shared_ptr<UITabBarController> tabBarController() const;

    // Modal presentation: this screen shows the other over itself until it is dismissed.
    void presentViewControllerAnimatedCompletion(const std::shared_ptr<UIViewController>& controller, bool animated,
        const std::function<void()>& completion);
    void dismissViewControllerAnimatedCompletion(bool animated, const std::function<void()>& completion);
    std::shared_ptr<UIViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<UIViewController> presentingViewController() const { return presenting_.lock(); }
    bool wasPresentedAnimated() const { return presentedAnimated_; }

    // Platform wiring, used by containers and the storyboard.
    void setParentViewController(const std::shared_ptr<UIViewController>& parent) { parent_ = parent; }
    void adoptStoryboardView(std::shared_ptr<UIView> view, std::shared_ptr<UIStoryboard> storyboard);

protected:
    void setView(std::shared_ptr<UIView> view) { view_ = std::move(view); }

private:
    std::shared_ptr<UIView> view_;
    std::shared_ptr<UIView> storyboardView_;
    bool viewLoaded_ = false;
    bool viewLoading_ = false;
    std::optional<std::string> title_;
    std::optional<std::string> tabBarItemTitle_;
    std::optional<std::string> tabBarItemImageName_;
    std::optional<std::string> nibName_;
    std::shared_ptr<NSBundle> nibBundle_;
    std::shared_ptr<UIStoryboard> storyboard_;
    std::weak_ptr<UIViewController> parent_;
    std::shared_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    bool presentedAnimated_ = false;
};
