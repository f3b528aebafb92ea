/*
 * Tests the runtime registry and the notification center. RuntimeSpy and DerivedRuntimeSpy are
 * registered by name with selectors bound to member functions. Through them the tests check
 * creation from a coder, selector lookup along the superclass chain, the class check on arguments,
 * outlet setter names and NSStringFromClass. The NotificationCenterTest fixture posts four fixed
 * notifications and compares what one observer receives with the expected subset. It covers name
 * and sender filters, observers and senders that are gone, and block observers.
 */
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Runtime.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {
using testing::ElementsAre;
using testing::HasSubstr;

// A distinct NSObject subclass, so that passing a UIView to receive: fails the argument class
// check.
class Payload : public NSObject {};

class RuntimeSpy : public NSObject {
public:
    // Returns null when canDecode is false; the damaged-archive test expects that null to come
    // back from instantiate. Otherwise it stores the decoded label.
    std::shared_ptr<RuntimeSpy> initWithCoder(NSCoder& coder)
    {
        if (!coder.canDecode()) {
            return nullptr;
        }
        label = coder.decodeString("label");
        return sharedAs<RuntimeSpy>();
    }
    void receive(const std::shared_ptr<Payload>& payload) { received.push_back(payload); }
    void notice(const std::shared_ptr<NSNotification>& notification) { notifications.push_back(notification); }
    // Bound to ping on the base class; the derived class binds the same selector to a different
    // method.
    void pingBase() { pings.emplace_back("base"); }

    std::optional<std::string> label;
    std::vector<std::shared_ptr<Payload>> received;
    std::vector<std::shared_ptr<NSNotification>> notifications;
    std::vector<std::string> pings;
};

class DerivedRuntimeSpy : public RuntimeSpy {
public:
    void pingDerived() { pings.emplace_back("derived"); }
};

class UnregisteredObject : public NSObject {};

// Runs during static initialization, before any test. The variables exist only for the
// registrations they make, hence maybe_unused.
[[maybe_unused]] const auto spyClass = RuntimeClass<RuntimeSpy, NSObject>("Tests.RuntimeSpy")
                                           .method("receive:", &RuntimeSpy::receive)
                                           .method("notice:", &RuntimeSpy::notice)
                                           .method("ping", &RuntimeSpy::pingBase);
// Names RuntimeSpy as the superclass and registers only ping. receive: and notice: must therefore
// be found through the parent.
[[maybe_unused]] const auto derivedSpyClass
    = RuntimeClass<DerivedRuntimeSpy, RuntimeSpy>("Tests.DerivedRuntimeSpy").method("ping", &DerivedRuntimeSpy::pingDerived);

// Wraps the JSON in a coder and instantiates Tests.RuntimeSpy by name. The dynamic cast yields
// null for a null result or an object of any other type.
std::shared_ptr<RuntimeSpy> instantiateSpy(const nlohmann::json& archive)
{
    NSCoder coder(archive);
    const auto object = Runtime::shared().instantiate("Tests.RuntimeSpy", coder);
    return std::dynamic_pointer_cast<RuntimeSpy>(object);
}

TEST(RuntimeRegistry, CreatesARegisteredClassByNameThroughInitWithCoder)
{
    const auto spy = instantiateSpy({{"label", "Aries"}});

    ASSERT_NE(spy, nullptr);
    EXPECT_EQ(spy->label, "Aries");
    EXPECT_EQ(Runtime::shared().classNameOf(*spy), "Tests.RuntimeSpy");
}

TEST(RuntimeRegistry, GivesNoneForADamagedCoderOrAnUnknownClass)
{
    // A string, a number, an array and null, none of which is an object, must all yield no spy.
    for (const auto& damaged : {nlohmann::json("text"), nlohmann::json(42), nlohmann::json::array(), nlohmann::json()}) {
        EXPECT_EQ(instantiateSpy(damaged), nullptr) << damaged.dump();
    }
    // A default coder: the unknown name alone must produce null.
    NSCoder coder;
    EXPECT_EQ(Runtime::shared().instantiate("Tests.NoSuchClass", coder), nullptr);
}

TEST(RuntimeRegistry, FindsMethodsThroughTheSuperclassAndPrefersTheMostDerived)
{
    const auto derived = std::make_shared<DerivedRuntimeSpy>();
    const auto payload = std::make_shared<Payload>();

    EXPECT_TRUE(Runtime::shared().respondsToSelector(*derived, "receive:"));
    EXPECT_TRUE(Runtime::shared().perform(*derived, "receive:", payload));
    EXPECT_TRUE(Runtime::shared().perform(*derived, "ping"));
    // An unknown selector gives false instead of an exception.
    EXPECT_FALSE(Runtime::shared().perform(*derived, "noSuchSelector:", payload));

    EXPECT_THAT(derived->received, ElementsAre(payload));
    // Only the derived ping ran, so the most derived registration of a selector wins over the
    // parent's.
    EXPECT_THAT(derived->pings, ElementsAre("derived"));
}

TEST(RuntimeRegistry, RejectsAnArgumentOfTheWrongClassNamingTheSelector)
{
    const auto spy = std::make_shared<RuntimeSpy>();

    try {
        // A UIView is not a Payload: perform throws invalid_argument with the selector in its
        // message and never calls receive:.
        Runtime::shared().perform(*spy, "receive:", std::make_shared<UIView>());
        FAIL() << "expected std::invalid_argument";
    } catch (const std::invalid_argument& error) {
        EXPECT_THAT(error.what(), HasSubstr("receive:"));
    }
    EXPECT_TRUE(spy->received.empty());

    // A null argument passes the class check and is delivered as null.
    EXPECT_TRUE(Runtime::shared().perform(*spy, "receive:", nullptr));
    EXPECT_THAT(spy->received, ElementsAre(nullptr));
}

TEST(RuntimeRegistry, NamesOutletSettersWithACapitalisedName)
{
    // Only the first letter is capitalised; the rest stays as it is: webView gives setWebView:, x
    // gives setX:.
    const std::pair<const char*, const char*> cases[] = {
        {"WebView", "setWebView:"},
        {"webView", "setWebView:"},
        {"x", "setX:"},
    };
    for (const auto& [outlet, setter] : cases) {
        EXPECT_EQ(Runtime::outletSetter(outlet), setter) << outlet;
    }
}

TEST(RuntimeRegistry, NSStringFromClassGivesTheRegisteredName)
{
    EXPECT_EQ(NSStringFromClass<RuntimeSpy>(), "Tests.RuntimeSpy");
    EXPECT_EQ(NSStringFromClass<DerivedRuntimeSpy>(), "Tests.DerivedRuntimeSpy");
    // Platform classes are registered without a module prefix; a class never registered makes
    // NSStringFromClass throw logic_error.
    EXPECT_EQ(NSStringFromClass<UIViewController>(), "UIViewController");
    EXPECT_THROW(NSStringFromClass<UnregisteredObject>(), std::logic_error);
}

// Four postings: two names, from the observed sender, another sender and none.
class NotificationCenterTest : public testing::Test {
protected:
    // Posts in fixed order, so the expected lists are in posting order too.
    void postAll()
    {
        for (const auto& notification : postings) {
            center.postNotification(notification);
        }
    }
    // Turns indices into postings, e.g. {0, 3} gives the Tests.Ping from sender and the one with
    // no sender.
    std::vector<std::shared_ptr<NSNotification>> delivered(const std::vector<std::size_t>& indices) const
    {
        std::vector<std::shared_ptr<NSNotification>> selected;
        for (const auto index : indices) {
            selected.push_back(postings[index]);
        }
        return selected;
    }

    NSNotificationCenter center;
    std::shared_ptr<NSObject> sender = std::make_shared<NSObject>();
    std::shared_ptr<NSObject> otherSender = std::make_shared<NSObject>();
    // Index 0: Ping from sender; 1: Ping from otherSender; 2: Pong from sender; 3: Ping with no
    // sender.
    std::vector<std::shared_ptr<NSNotification>> postings {
        std::make_shared<NSNotification>("Tests.Ping", sender),
        std::make_shared<NSNotification>("Tests.Ping", otherSender),
        std::make_shared<NSNotification>("Tests.Pong", sender),
        std::make_shared<NSNotification>("Tests.Ping", nullptr),
    };
    std::shared_ptr<RuntimeSpy> observer = std::make_shared<RuntimeSpy>();
};

TEST_F(NotificationCenterTest, DeliversThroughTheSelectorWhenNameAndSenderMatch)
{
    struct Case {
        const char* label;
        std::optional<std::string> name;
        bool filterOnSender;
        std::vector<std::size_t> expected;
    };
    const Case cases[] = {
        {"any name, any sender", std::nullopt, false, {0, 1, 2, 3}},
        {"by name", "Tests.Ping", false, {0, 1, 3}},
        {"by sender", std::nullopt, true, {0, 2}},
        {"by name and sender", "Tests.Ping", true, {0}},
    };
    // Each case adds, posts and then removes the observer, so registrations from earlier cases
    // never add to later deliveries. A null object means no filter on the sender.
    for (const auto& [label, name, filterOnSender, expected] : cases) {
        observer->notifications.clear();
        center.addObserverSelectorNameObject(observer, "notice:", name, filterOnSender ? sender : nullptr);
        postAll();
        center.removeObserver(observer);
        EXPECT_EQ(observer->notifications, delivered(expected)) << label;
    }
}

TEST_F(NotificationCenterTest, SkipsAnObserverThatIsGone)
{
    const auto survivor = std::make_shared<RuntimeSpy>();
    center.addObserverSelectorNameObject(observer, "notice:", "Tests.Ping", nullptr);
    center.addObserverSelectorNameObject(survivor, "notice:", "Tests.Ping", nullptr);
    // The fixture held the only strong pointer to observer. Posting must skip the gone observer
    // and still reach survivor.
    observer.reset();

    center.postNotification(postings[0]);

    EXPECT_THAT(survivor->notifications, ElementsAre(postings[0]));
}

TEST_F(NotificationCenterTest, AnObserverOfASenderThatIsGoneHearsNoOtherSender)
{
    center.addObserverSelectorNameObject(observer, "notice:", std::nullopt, sender);
    // The postings hold the sender too.
    postings.clear();
    // With its sender gone, the filter must not turn into "any sender": a posting with no sender
    // is still not delivered.
    sender.reset();

    center.postNotificationNameObject("Tests.Ping", nullptr);

    EXPECT_TRUE(observer->notifications.empty());
}

TEST_F(NotificationCenterTest, ABlockObserverStopsOnceRemoved)
{
    std::vector<std::string> received;
    // The returned token is what removeObserver accepts. at throws if a delivered notification
    // lacks sign, so the Pong posting must not reach the block.
    const auto token = center.addObserverForNameObjectUsingBlock("Tests.Ping", nullptr,
        [&](const std::shared_ptr<NSNotification>& notification) { received.push_back(notification->userInfo().at("sign")); });

    center.postNotificationNameObject("Tests.Ping", nullptr, {{"sign", "Aries"}});
    center.postNotificationNameObject("Tests.Pong", nullptr, {{"sign", "Taurus"}});
    center.removeObserver(token);
    center.postNotificationNameObject("Tests.Ping", nullptr, {{"sign", "Gemini"}});

    EXPECT_THAT(received, ElementsAre("Aries"));
}
}
