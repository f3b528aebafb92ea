/*
 * Tests for controllers and views that link to each other: a navigation stack, tab selection,
 * modal presentation, endEditing across a view tree, a tap recognizer that calls its target
 * through the runtime, and the loads that WKWebView records and passes to an engine. Each test
 * builds a small graph of shared objects and checks that both ends of each parent or presenter
 * link are set and then cleared again. Target actions depend on the "tapped:" method being
 * registered for TapTarget in the RuntimeClass registry.
 */
#include "platform/foundation/Runtime.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITextField.h"
#include "platform/webkit/WKWebView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {
using testing::ElementsAre;
using testing::IsEmpty;

// A plain view controller, made with make_shared and then init.
std::shared_ptr<UIViewController> makeScreen()
{
    return std::make_shared<UIViewController>()->init();
}

// Pop returns the controller it removed and clears its parent and navigation links. Once only the
// root is left, pop returns nullptr and the root keeps its link.
TEST(NavigationStack, PushesAndPopsButNeverTheRoot)
{
    const auto root = makeScreen();
    const auto first = makeScreen();
    const auto second = makeScreen();
    const auto navigation = std::make_shared<UINavigationController>()->initWithRootViewController(root);

    navigation->pushViewControllerAnimated(first, true);
    navigation->pushViewControllerAnimated(second, false);

    EXPECT_THAT(navigation->viewControllers(), ElementsAre(root, first, second));
    EXPECT_EQ(navigation->topViewController(), second);
    EXPECT_EQ(first->parentViewController(), navigation);
    EXPECT_EQ(second->navigationController(), navigation);

    EXPECT_EQ(navigation->popViewControllerAnimated(true), second);
    EXPECT_EQ(second->parentViewController(), nullptr);
    EXPECT_EQ(second->navigationController(), nullptr);
    EXPECT_EQ(navigation->popViewControllerAnimated(true), first);
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr);
    EXPECT_THAT(navigation->viewControllers(), ElementsAre(root));
    EXPECT_EQ(root->navigationController(), navigation);
}

// The controller pushed inside the navigation controller reports the tab controller too, so
// tabBarController is found through parents and not only on direct children.
TEST(TabBarSelection, SelectsTabsAndIgnoresAnIndexPastTheEnd)
{
    const auto tabs = std::make_shared<UITabBarController>();
    tabs->init();
    const auto aries = makeScreen();
    const auto pushed = makeScreen();
    const auto navigation = std::make_shared<UINavigationController>()->initWithRootViewController(aries);
    navigation->pushViewControllerAnimated(pushed, false);
    const auto taurus = makeScreen();
    tabs->setViewControllers({navigation, taurus});

    EXPECT_EQ(tabs->selectedViewController(), navigation);
    EXPECT_EQ(pushed->tabBarController(), tabs);

    // Index 2 is past the end of two tabs and is ignored, so the selection stays at 1.
    tabs->setSelectedIndex(1);
    tabs->setSelectedIndex(2);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(tabs->selectedViewController(), taurus);

    // Replacing the list detaches navigation. The selection moves to index 0, because the old
    // index 1 no longer exists.
    tabs->setViewControllers({taurus});
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(navigation->parentViewController(), nullptr);
    EXPECT_EQ(taurus->tabBarController(), tabs);
}

// Dismissing from either end must clear both links. The count of 2 shows that the present and
// dismiss completions have both run by the time dismiss returns.
TEST(ModalPresentation, SetsAndClearsBothEndsAndRecordsAnimated)
{
    struct Case {
        bool animated;
        bool dismissFromPresented;
    };
    for (const auto [animated, dismissFromPresented] : {Case {true, false}, Case {false, true}}) {
        const auto presenter = makeScreen();
        const auto presented = makeScreen();
        int completions = 0;

        presenter->presentViewControllerAnimatedCompletion(presented, animated, [&] { ++completions; });

        EXPECT_EQ(presenter->presentedViewController(), presented);
        EXPECT_EQ(presented->presentingViewController(), presenter);
        EXPECT_EQ(presented->wasPresentedAnimated(), animated);

        (dismissFromPresented ? presented : presenter)->dismissViewControllerAnimatedCompletion(true, [&] { ++completions; });

        EXPECT_EQ(presenter->presentedViewController(), nullptr) << dismissFromPresented;
        EXPECT_EQ(presented->presentingViewController(), nullptr) << dismissFromPresented;
        EXPECT_EQ(completions, 2);
    }
}

TEST(ViewEndEditing, EndEditingResignsAFirstResponderDeepInTheHierarchy)
{
    const auto root = std::make_shared<UIView>();
    const auto form = std::make_shared<UIView>();
    const auto birthDate = std::make_shared<UITextField>();
    const auto birthPlace = std::make_shared<UITextField>();
    root->addSubview(form);
    form->addSubview(birthPlace);
    form->addSubview(birthDate);
    // The first responder sits two levels below root, next to a field that is not responding.
    birthDate->becomeFirstResponder();

    // endEditing returns true here, and afterwards neither field is first responder.
    EXPECT_TRUE(root->endEditing(true));

    EXPECT_FALSE(birthDate->isFirstResponder());
    EXPECT_FALSE(birthPlace->isFirstResponder());
}

// Keeps every sender it receives, so the test can check who called tapped: and how many times.
class TapTarget : public NSObject {
public:
    void tapped(const std::shared_ptr<UIGestureRecognizer>& sender) { senders.push_back(sender); }
    std::vector<std::shared_ptr<UIGestureRecognizer>> senders;
};

// Not read anywhere, hence [[maybe_unused]]; it ties the name "tapped:" to TapTarget::tapped under
// the class name "Tests.ContainerTapTarget".
[[maybe_unused]] const auto tapTargetClass = RuntimeClass<TapTarget, NSObject>("Tests.ContainerTapTarget").method("tapped:", &TapTarget::tapped);

TEST(TapGesture, SendsItsActionToItsTargetThroughTheRuntime)
{
    auto target = std::make_shared<TapTarget>();
    const auto recognizer = std::make_shared<UITapGestureRecognizer>()->initWithTargetAction(target, "tapped:");
    const auto view = std::make_shared<UIView>();
    view->addGestureRecognizer(recognizer);

    recognizer->recognize();

    EXPECT_EQ(recognizer->view(), view);
    EXPECT_THAT(target->senders, ElementsAre(recognizer));

    // The recognizer does not keep its target alive: once the test's only owning pointer is reset,
    // recognizing again sends nothing and target() is nullptr.
    target.reset();
    recognizer->recognize();
    EXPECT_EQ(recognizer->target(), nullptr);
}

// Attaching an engine replays the current load, if there is one. Attaching a second engine hands
// it the page before taurus and stops feeding the first engine, whose list stays at two loads.
TEST(WebViewLoads, KeepsTheCurrentLoadAndFeedsAnAttachedEngine)
{
    const auto webView = std::make_shared<WKWebView>();
    const NSURLRequest aries(NSURL::fileURLWithPath("/tmp/aries.html"));
    const NSURLRequest taurus(NSURL::fileURLWithPath("/tmp/taurus.html"));
    const WKWebViewHTMLLoad page {"<p>Widder</p>", NSURL::fileURLWithPath("/tmp/")};
    std::vector<WKWebViewLoad> engineLoads;

    webView->attachEngine([&](const WKWebViewLoad& load) { engineLoads.push_back(load); });
    EXPECT_THAT(engineLoads, IsEmpty());

    webView->loadRequest(aries);
    webView->loadHTMLStringBaseURL(page.html, page.baseURL);
    EXPECT_THAT(engineLoads, ElementsAre(WKWebViewLoad {aries}, WKWebViewLoad {page}));
    EXPECT_EQ(*webView->lastLoad(), WKWebViewLoad {page});
    EXPECT_EQ(webView->loadCount(), 2u);

    std::vector<WKWebViewLoad> laterEngineLoads;
    webView->attachEngine([&](const WKWebViewLoad& load) { laterEngineLoads.push_back(load); });
    webView->loadRequest(taurus);

    EXPECT_THAT(laterEngineLoads, ElementsAre(WKWebViewLoad {page}, WKWebViewLoad {taurus}));
    EXPECT_EQ(*webView->lastLoad(), WKWebViewLoad {taurus});
    EXPECT_EQ(engineLoads.size(), 2u);
}
}
