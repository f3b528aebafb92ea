/*
 * Checks how storyboards are parsed, loaded from a bundle and turned into live controllers. The
 * first tests feed documents that break one rule each and expect a std::runtime_error whose text
 * names the fault. The file-based tests write text into a temporary bundle and read it back
 * through UIStoryboard, which also checks depth, screen-count and name bounds. The remaining tests
 * build controllers from one fixed document using a screen class registered with the runtime.
 * Through that class they check outlets, actions, the view's one-time loading and the show and
 * present segues.
 */
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/Runtime.h"
#include "platform/uikit/StoryboardDocument.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITabBarController.h"

#include "support/TemporaryDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
using testing::ElementsAre;
using testing::HasSubstr;

// The document with a valid "home" scene first and the given scenes after it.
nlohmann::json documentWithScenes(const std::string& initialScene, const std::string& moreScenes)
{
    // The arguments are pasted into the JSON text as they are, so moreScenes must be whole scene
    // objects separated by commas. With an empty moreScenes no comma is added. For example,
    // ("home", "") gives {"initialScene": "home", "scenes": [{"id": "home", "kind":
    // "viewController"}]}.
    return nlohmann::json::parse(R"({"initialScene": ")" + initialScene + R"(", "scenes": [{"id": "home", "kind": "viewController"})"
        + (moreScenes.empty() ? "" : ", " + moreScenes) + "]}");
}

TEST(StoryboardParsing, RejectsInvalidDocumentsNamingTheFault)
{
    // label names the case in failure messages, and named is a piece of text that the thrown error
    // message must contain.
    struct Case {
        const char* label;
        nlohmann::json document;
        const char* named;
    };
    // In "relationship loop", tabs holds nav and nav holds tabs, so neither scene directly lists
    // itself, yet the loop must still be found.
    const Case cases[] = {
        {"not an object", nlohmann::json::array(), "JSON object"},
        {"missing initial scene", nlohmann::json::parse(R"({"scenes": []})"), "initialScene"},
        {"unknown initial scene", documentWithScenes("nowhere", ""), "\"nowhere\""},
        {"duplicate scene id", documentWithScenes("home", R"({"id": "home", "kind": "viewController"})"), "\"home\""},
        {"duplicate storyboard identifier",
            documentWithScenes("home",
                R"({"id": "a", "kind": "viewController", "storyboardIdentifier": "MainVC"},
                   {"id": "b", "kind": "viewController", "storyboardIdentifier": "MainVC"})"),
            "\"MainVC\""},
        {"unknown kind", documentWithScenes("home", R"({"id": "bad", "kind": "splitViewController"})"), "scene \"bad\""},
        {"unknown element type",
            documentWithScenes("home", R"({"id": "bad", "kind": "viewController", "elements": [{"id": "s", "type": "slider"}]})"),
            "scene \"bad\""},
        {"duplicate element id",
            documentWithScenes("home",
                R"({"id": "bad", "kind": "viewController",
                    "elements": [{"id": "go", "type": "button"}, {"id": "go", "type": "label"}]})"),
            "scene \"bad\""},
        {"outlet naming no element",
            documentWithScenes("home", R"({"id": "bad", "kind": "viewController", "outlets": {"webView": "web"}})"),
            "scene \"bad\""},
        {"action naming no element",
            documentWithScenes("home", R"({"id": "bad", "kind": "viewController", "actions": [{"element": "go", "selector": "go:"}]})"),
            "scene \"bad\""},
        {"segue to an unknown scene",
            documentWithScenes("home",
                R"({"id": "bad", "kind": "viewController", "elements": [{"id": "go", "type": "button"}],
                    "segues": [{"element": "go", "destination": "nowhere"}]})"),
            "scene \"bad\""},
        {"navigation controller without a root", documentWithScenes("home", R"({"id": "bad", "kind": "navigationController"})"),
            "scene \"bad\""},
        {"navigation controller with two roots",
            documentWithScenes("home", R"({"id": "bad", "kind": "navigationController", "relationships": ["home", "home"]})"),
            "scene \"bad\""},
        {"relationship loop",
            documentWithScenes("home",
                R"({"id": "tabs", "kind": "tabBarController", "relationships": ["home", "nav"]},
                   {"id": "nav", "kind": "navigationController", "relationships": ["tabs"]})"),
            "contains itself"},
        {"scene containing itself", documentWithScenes("home", R"({"id": "tabs", "kind": "tabBarController", "relationships": ["tabs"]})"),
            "scene \"tabs\""},
    };
    // The base document with only the "home" scene must parse, so each case below fails only
    // through the scene or field it adds.
    EXPECT_NO_THROW(StoryboardDocument::parse(documentWithScenes("home", "")));
    // ADD_FAILURE records the failure and carries on, so one accepted document does not hide the
    // results of later cases.
    for (const auto& [label, document, named] : cases) {
        try {
            StoryboardDocument::parse(document);
            ADD_FAILURE() << label << ": accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), HasSubstr(named)) << label;
        }
    }
}

std::string nestedArrays(std::size_t levels)
{
    // The text holds only opening brackets followed by closing brackets, so three levels give
    // "[[[]]]".
    return std::string(levels, '[') + std::string(levels, ']');
}

// Scenes s0, s1, ... each a container of the next (or of the next twice), the last a plain screen.
std::string containerChain(std::size_t scenes, std::size_t childrenEach = 1)
{
    // With three scenes this gives s0 holding s1, s1 holding s2, and s2 as a plain viewController.
    // With childrenEach 2, each container lists its child twice, so the number of screens doubles
    // at every level.
    std::string text = R"({"initialScene": "s0", "scenes": [)";
    // Only the first scenes - 1 entries are containers, each followed by a comma; the last entry
    // closes the array and the object.
    for (std::size_t index = 0; index + 1 < scenes; ++index) {
        const auto next = "\"s" + std::to_string(index + 1) + "\"";
        text += R"({"id": "s)" + std::to_string(index) + R"(", "kind": "tabBarController", "relationships": [)" + next
            + (childrenEach == 2 ? ", " + next : "") + "]},";
    }
    return text + R"({"id": "s)" + std::to_string(scenes - 1) + R"(", "kind": "viewController"}]})";
}

// Storyboard files in a bundle of their own, read as the application reads its own.
class StoryboardFile : public testing::Test {
protected:
    // Creating the parent folders first is needed, because an ofstream on a missing folder fails
    // without throwing.
    void write(const std::filesystem::path& path, const std::string& text)
    {
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before anything reads the file.
        std::ofstream(path) << text;
    }
    // The file is always written as Damaged.storyboard inside the bundle, but the lookup uses
    // name, so a different name tests what lookup reaches rather than what was written.
    std::shared_ptr<UIStoryboard> load(const std::string& text, const std::string& name = "Damaged")
    {
        write(bundleFolder / "Damaged.storyboard", text);
        return UIStoryboard::storyboardWithNameBundle(name, bundle);
    }

    // The members are initialised in declaration order: the temporary folder first, then the
    // bundle path inside it, then the bundle on that path.
    TemporaryDirectory folder;
    std::filesystem::path bundleFolder = folder.path() / "bundle";
    std::shared_ptr<NSBundle> bundle = std::make_shared<NSBundle>(bundleFolder);
};

TEST_F(StoryboardFile, ADamagedFileIsRefusedNamingTheFault)
{
    const auto plainScene = std::string(R"({"id": "a", "kind": "viewController")");
    // A valid storyboard is placed outside the bundle. If the relative or absolute name cases
    // below escaped the bundle, they would find a readable file, so "no storyboard named" shows
    // the lookup stayed inside.
    write(folder.path() / "elsewhere" / "Damaged.storyboard", containerChain(2));
    struct Case {
        const char* label;
        std::string text;
        std::string name;
        std::string named;
    };
    // Depth counts every array and object. In the second case, the root object, the scenes array
    // and the scene object are three levels, and 62 arrays add 62 more, making 65 against the
    // limit of 64. The number -1e999 lies beyond the range of a double. With two children each, 30
    // scenes would make 2^30 - 1 screens.
    const Case cases[] = {
        {"nested 200,000 deep in an element",
            R"({"initialScene": "a", "scenes": [)" + plainScene + R"(, "elements": [{"id": "l", "type": "label", "x": )"
                + nestedArrays(200'000) + "}]}]}",
            "Damaged", "nested deeper than 64 levels"},
        {"nested one level too deep", R"({"initialScene": "a", "scenes": [)" + plainScene + R"(, "x": )" + nestedArrays(62) + "}]}",
            "Damaged", "nested deeper than 64 levels"},
        {"a number out of range", R"({"initialScene": "a", "comment": -1e999, "scenes": [)" + plainScene + "}]}", "Damaged",
            "is not valid JSON"},
        {"a segue kind that is no string",
            R"({"initialScene": "a", "scenes": [)" + plainScene
                + R"(, "elements": [{"id": "b", "type": "button"}], "segues": [{"element": "b", "destination": "a", "kind": 1}]}]})",
            "Damaged", R"("kind" must be a string)"},
        {"20,000 containers, each holding the next", containerChain(20'000), "Damaged", "would make more than 1000 screens at once"},
        {"30 levels, each holding the next twice", containerChain(30, 2), "Damaged", "would make more than 1000 screens at once"},
        {"a name leading out of the bundle", containerChain(2), "../elsewhere/Damaged", "no storyboard named"},
        {"an absolute name", containerChain(2), (folder.path() / "elsewhere" / "Damaged").string(), "no storyboard named"},
    };
    // The structured binding copies nothing; each case only supplies the text to write and the
    // name to look up.
    for (const auto& [label, text, name, named] : cases) {
        try {
            load(text, name);
            ADD_FAILURE() << label << ": accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), HasSubstr(named)) << label;
        }
    }
}

TEST_F(StoryboardFile, ContainersUpToTheBoundAreInstantiatedWithEveryChild)
{
    // The chain has exactly maximumScreensAtOnce scenes, and each makes one screen, so this is the
    // largest chain the bound allows.
    const auto storyboard = load(containerChain(StoryboardDocument::maximumScreensAtOnce));
    auto screen = storyboard->instantiateInitialViewController();

    // The count starts at 1 for the outermost screen. The loop steps into the only child of each
    // tab bar controller and stops at the first screen that is not a tab bar controller, which is
    // the plain last scene.
    std::size_t screens = 1;
    for (auto tabs = std::dynamic_pointer_cast<UITabBarController>(screen); tabs;
         tabs = std::dynamic_pointer_cast<UITabBarController>(screen)) {
        ASSERT_EQ(tabs->viewControllers().size(), 1u);
        screen = tabs->viewControllers().front();
        ++screens;
    }
    EXPECT_EQ(screens, StoryboardDocument::maximumScreensAtOnce);
}

// The screen class used in storyboardJSON. It records what the storyboard does to it so the tests
// can read it afterwards.
class StoryboardScreen : public UIViewController {
public:
    void setTitleLabel(const std::shared_ptr<UILabel>& label) { titleLabel = label; }
    void calculate(const std::shared_ptr<UIButton>& sender) { actionSenders.push_back(sender); }
    void viewDidLoad() override
    {
        UIViewController::viewDidLoad();
        ++viewDidLoadCalls;
        // This is read during viewDidLoad, so it shows whether the outlet was set before the view
        // loaded, not merely at some later point.
        outletConnectedAtLoad = !titleLabel.expired();
    }

    std::weak_ptr<UILabel> titleLabel;
    std::vector<std::shared_ptr<UIButton>> actionSenders;
    int viewDidLoadCalls = 0;
    bool outletConnectedAtLoad = false;
};

// The runtime name, the outlet name and the selector must match the "class", "outlets" key and
// action "selector" strings in storyboardJSON. The variable itself is never read.
[[maybe_unused]] const auto screenClass = RuntimeClass<StoryboardScreen, UIViewController>("Tests.StoryboardScreen")
                                              .outlet("titleLabel", &StoryboardScreen::setTitleLabel)
                                              .method("calculate:", &StoryboardScreen::calculate);

// The "missing" tab names a class that is not registered, so only "nav" becomes a tab. The "next"
// and "about" buttons both lead to "detail", one by show and one by present.
constexpr const char* storyboardJSON = R"({
  "initialScene": "tabs",
  "scenes": [
    {"id": "tabs", "kind": "tabBarController", "storyboardIdentifier": "Tabs", "relationships": ["nav", "missing"]},
    {"id": "nav", "kind": "navigationController", "storyboardIdentifier": "Nav", "relationships": ["home"]},
    {"id": "home", "kind": "viewController", "class": "Tests.StoryboardScreen", "storyboardIdentifier": "Home", "title": "Aries",
     "elements": [
       {"id": "title", "type": "label", "text": "Widder"},
       {"id": "next", "type": "button", "title": "Next"},
       {"id": "about", "type": "button"},
       {"id": "calc", "type": "button"}
     ],
     "outlets": {"titleLabel": "title"},
     "actions": [{"element": "calc", "selector": "calculate:"}],
     "segues": [{"element": "next", "destination": "detail", "kind": "show"},
                {"element": "about", "destination": "detail", "kind": "present"}]},
    {"id": "detail", "kind": "viewController", "class": "Tests.StoryboardScreen", "storyboardIdentifier": "Detail"},
    {"id": "missing", "kind": "viewController", "class": "Tests.NotRegistered", "storyboardIdentifier": "Missing"}
  ]
})";

class StoryboardTest : public testing::Test {
protected:
    template <class Controller>
    std::shared_ptr<Controller> instantiate(std::string_view identifier)
    {
        // The result is null when the scene gives no controller or when the controller is not of
        // the requested type.
        return std::dynamic_pointer_cast<Controller>(storyboard->instantiateViewControllerWithIdentifier(identifier));
    }
    static std::shared_ptr<UIButton> button(const std::shared_ptr<UIViewController>& screen, std::string_view id)
    {
        // Calling view() loads the screen's view if it has not loaded yet, and the element is
        // found by its storyboard id.
        return std::dynamic_pointer_cast<UIButton>(screen->view()->viewWithIdentifier(id));
    }
    static void tap(const std::shared_ptr<UIViewController>& screen, std::string_view id)
    {
        button(screen, id)->sendActionsForControlEvents(UIControlEvents::TouchUpInside);
    }

    // gtest builds a new fixture for each test, so each test parses its own storyboard straight
    // from the string, without a file or bundle.
    std::shared_ptr<UIStoryboard> storyboard = std::make_shared<UIStoryboard>(StoryboardDocument::parse(nlohmann::json::parse(storyboardJSON)));
};

TEST_F(StoryboardTest, EachInstantiationMakesFreshControllersAndChildren)
{
    const auto first = instantiate<UITabBarController>("Tabs");
    const auto second = instantiate<UITabBarController>("Tabs");

    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    ASSERT_EQ(first->viewControllers().size(), 1u) << "the unregistered tab is skipped";
    ASSERT_EQ(second->viewControllers().size(), 1u);
    const auto navigation = std::dynamic_pointer_cast<UINavigationController>(first->viewControllers()[0]);
    ASSERT_NE(navigation, nullptr);
    EXPECT_NE(navigation, second->viewControllers()[0]);
    EXPECT_EQ(navigation->tabBarController(), first);

    const auto home = std::dynamic_pointer_cast<StoryboardScreen>(navigation->topViewController());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->title(), "Aries");
    EXPECT_EQ(home->navigationController(), navigation);
    EXPECT_EQ(home->storyboard(), storyboard);
    // Two instantiations of the same scene must each get their own label elements, not shared
    // ones.
    EXPECT_NE(home->titleLabel.lock(), instantiate<StoryboardScreen>("Home")->titleLabel.lock());
}

TEST_F(StoryboardTest, AnUnknownIdentifierThrows)
{
    EXPECT_THROW(storyboard->instantiateViewControllerWithIdentifier("NoSuchScreen"), std::invalid_argument);
}

TEST_F(StoryboardTest, ASceneOfAnUnregisteredClassGivesNone)
{
    EXPECT_EQ(storyboard->instantiateViewControllerWithIdentifier("Missing"), nullptr);
}

TEST_F(StoryboardTest, ConnectsOutletsBeforeTheViewLoadsAndLoadsItOnce)
{
    const auto home = instantiate<StoryboardScreen>("Home");

    ASSERT_NE(home, nullptr);
    // The outlet is already set while the view is still unloaded, and viewDidLoad has not run yet.
    EXPECT_FALSE(home->isViewLoaded());
    const auto label = home->titleLabel.lock();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Widder");
    EXPECT_EQ(home->viewDidLoadCalls, 0);

    const auto view = home->view();
    // The second view() call returns the same view, and viewDidLoad ran only once.
    EXPECT_EQ(home->view(), view);
    EXPECT_TRUE(home->isViewLoaded());
    EXPECT_EQ(home->viewDidLoadCalls, 1);
    EXPECT_TRUE(home->outletConnectedAtLoad);
    EXPECT_EQ(view->viewWithIdentifier("title"), label);
}

TEST_F(StoryboardTest, AWeakOutletReadsNoneOnceItsElementIsGone)
{
    const auto home = instantiate<StoryboardScreen>("Home");
    ASSERT_NE(home, nullptr);

    // With the label taken out of its superview, nothing shown here keeps it alive, so the weak
    // outlet must expire.
    home->titleLabel.lock()->removeFromSuperview();

    EXPECT_TRUE(home->titleLabel.expired());
}

TEST_F(StoryboardTest, AShowSeguePushesAFreshDestination)
{
    const auto navigation = instantiate<UINavigationController>("Nav");
    ASSERT_NE(navigation, nullptr);
    const auto home = navigation->topViewController();

    tap(home, "next");
    tap(home, "next");

    const auto& stack = navigation->viewControllers();
    // Each tap pushes a new detail screen, so the stack holds home and two distinct detail
    // screens. Showing inside a navigation controller pushes, so nothing is presented.
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(stack[0], home);
    EXPECT_NE(stack[1], stack[2]);
    EXPECT_NE(std::dynamic_pointer_cast<StoryboardScreen>(stack[1]), nullptr);
    EXPECT_EQ(stack[2]->navigationController(), navigation);
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

TEST_F(StoryboardTest, APresentSeguePresentsTheDestination)
{
    const auto navigation = instantiate<UINavigationController>("Nav");
    ASSERT_NE(navigation, nullptr);
    const auto home = navigation->topViewController();

    tap(home, "about");

    const auto presented = std::dynamic_pointer_cast<StoryboardScreen>(home->presentedViewController());
    ASSERT_NE(presented, nullptr);
    EXPECT_EQ(presented->presentingViewController(), home);
    // Presenting leaves the navigation stack at its single home screen.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(StoryboardTest, AShowSegueWithoutANavigationControllerPresents)
{
    // Home instantiated alone has no navigation controller, so its show segue has nothing to push
    // onto and falls back to presenting.
    const auto home = instantiate<StoryboardScreen>("Home");
    ASSERT_NE(home, nullptr);

    tap(home, "next");

    EXPECT_NE(std::dynamic_pointer_cast<StoryboardScreen>(home->presentedViewController()), nullptr);
}

TEST_F(StoryboardTest, AButtonActionReachesTheControllerWithTheButtonAsSender)
{
    const auto home = instantiate<StoryboardScreen>("Home");
    ASSERT_NE(home, nullptr);

    tap(home, "calc");
    tap(home, "next");

    // Tapping "next" runs a segue but no action, so only the "calc" button is recorded as a
    // sender.
    EXPECT_THAT(home->actionSenders, ElementsAre(button(home, "calc")));
}
}
