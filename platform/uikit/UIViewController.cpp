/*
 * Handles a screen's lifecycle: setup from code or a storyboard coder, lazy creation of the root
 * view, container lookup through weak parent links, and modal presentation. view() runs loadView
 * and then viewDidLoad once, preferring a view handed over by adoptStoryboardView. A presenter
 * owns the screen it presents, while the presented screen points back weakly.
 */
#include "platform/uikit/UIViewController.h"

#include "platform/foundation/Runtime.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBarController.h"

namespace {
[[maybe_unused]] const RuntimeClass<UIViewController, UIResponder> viewControllerClass("UIViewController");

template <class Container>
std::shared_ptr<Container> nearestAncestor(const UIViewController& controller)
{
    // The nearest ancestor of the requested type wins, and a parent that has been released ends
    // the walk.
    for (auto current = controller.parentViewController(); current; current = current->parentViewController()) {
        if (auto container = std::dynamic_pointer_cast<Container>(current)) {
            return container;
        }
    }
    return nullptr;
}
}

std::shared_ptr<UIViewController> UIViewController::initWithNibNameBundle(std::optional<std::string> nibName, std::shared_ptr<NSBundle> bundle)
{
    nibName_ = std::move(nibName);
    nibBundle_ = std::move(bundle);
    return sharedAs<UIViewController>();
}

std::shared_ptr<UIViewController> UIViewController::initWithCoder(NSCoder& coder)
{
    if (!coder.canDecode()) {
        return nullptr;
    }
    title_ = coder.decodeString("title");
    tabBarItemTitle_ = coder.decodeString("tabItem");
    tabBarItemImageName_ = coder.decodeString("tabIcon");
    return sharedAs<UIViewController>();
}

std::shared_ptr<UIViewController> UIViewController::init()
{
    return initWithNibNameBundle(std::nullopt, nullptr);
}

std::shared_ptr<UIView> UIViewController::view()
{
    // viewLoading_ stops a view() call made from loadView or viewDidLoad from loading again. Such
    // a call returns the view as set so far, which may be none.
    if (!view_ && !viewLoading_) {
        viewLoading_ = true;
        loadView();
        viewDidLoad();
        viewLoading_ = false;
    }
    return view_;
}

void UIViewController::loadView()
{
    // The adopted storyboard view is moved out, so it serves only the first load.
    view_ = storyboardView_ ? std::move(storyboardView_) : std::make_shared<UIView>();
}

void UIViewController::viewDidLoad()
{
    viewLoaded_ = true;
}

void UIViewController::didReceiveMemoryWarning()
{
}

void UIViewController::adoptStoryboardView(std::shared_ptr<UIView> view, std::shared_ptr<UIStoryboard> storyboard)
{
    storyboardView_ = std::move(view);
    storyboard_ = std::move(storyboard);
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const
{
    return nearestAncestor<UINavigationController>(*this);
}

std::shared_ptr<UITabBarController> UIViewController::tabBarController() const
{
    return nearestAncestor<UITabBarController>(*this);
}

void UIViewController::presentViewControllerAnimatedCompletion(const std::shared_ptr<UIViewController>& controller, bool animated,
    const std::function<void()>& completion)
{
    presented_ = controller;
    // The presented screen points back only weakly, so the presenter's strong link is what keeps
    // it alive.
    controller->presenting_ = sharedAs<UIViewController>();
    controller->presentedAnimated_ = animated;
    if (completion) {
        // The completion runs at once, before this method returns.
        completion();
    }
}

void UIViewController::dismissViewControllerAnimatedCompletion(bool, const std::function<void()>& completion)
{
    // Called on a presenter, this dismisses the screen it shows. Called on a presented screen with
    // nothing over it, it has its presenter drop it.
    if (presented_) {
        presented_->presenting_.reset();
        presented_.reset();
    } else if (const auto presenter = presenting_.lock()) {
        presenter->presented_.reset();
        presenting_.reset();
    }
    if (completion) {
        completion();
    }
}
