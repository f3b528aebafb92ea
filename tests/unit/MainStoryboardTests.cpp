/*
 * Checks the Main storyboard: the initial scene is the sign-in controller with its outlets and
 * action selectors connected, every scene class is registered, and "MainVC" gives a new four-tab
 * controller on each instantiation. The broadest test launches the app and walks from the root
 * with StoryboardWalk. The walk descends into tab bar children and navigation tops, and on other
 * screens fires each button that has handlers. It visits what was pushed or presented, then pops
 * or dismisses it so the source is back in place for its next button. The three class-name lists
 * are the screens that the walk must reach, grouped by kind.
 */
#include "platform/foundation/Runtime.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIWindow.h"
#include "reading/PageReaderViewController.h"
#include "shell/SignInViewController.h"
#include "support/ApplicationUnderTest.h"
#include "support/ConsoleCapture.h"
#include "support/ServicesTestEnvironment.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Screens expected to show one page: four per Western sign (12 × 4 = 48), twelve Chinese zodiac
// screens and four featured screens, 64 in all.
const std::vector<std::string> readerClasses {
    "Aries2016ViewController", "Aries2016OctoberViewController", "Aries2016NovemberViewController",
    "Aries2016DecemberViewController", "Taurus2016ViewController", "Taurus2016OctoberViewController",
    "Taurus2016NovemberViewController", "Taurus2016DecemberViewController", "Gemini2016ViewController",
    "Gemini2016OctoberViewController", "Gemini2016NovemberViewController", "Gemini2016DecemberViewController",
    "Cancer2016ViewController", "Cancer2016OctoberViewController", "Cancer2016NovemberViewController",
    "Cancer2016DecemberViewController", "Leo2016ViewController", "Leo2016OctoberViewController",
    "Leo2016NovemberViewController", "Leo2016DecemberViewController", "Virgo2016ViewController",
    "Virgo2016OctoberViewController", "Virgo2016NovemberViewController", "Virgo2016DecemberViewController",
    "Libra2016ViewController", "Libra2016OctoberViewController", "Libra2016NovemberViewController",
    "Libra2016DecemberViewController", "Scorpio2016ViewController", "Scorpio2016OctoberViewController",
    "Scorpio2016NovemberViewController", "Scorpio2016DecemberViewController", "Sagittarius2016ViewController",
    "Sagittarius2016OctoberViewController", "Sagittarius2016NovemberViewController",
    "Sagittarius2016DecemberViewController", "Capricorn2016ViewController", "Capricorn2016OctoberViewController",
    "Capricorn2016NovemberViewController", "Capricorn2016DecemberViewController", "Aquarius2016ViewController",
    "Aquarius2016OctoberViewController", "Aquarius2016NovemberViewController", "Aquarius2016DecemberViewController",
    "Pisces2016ViewController", "Pisces2016OctoberViewController", "Pisces2016NovemberViewController",
    "Pisces2016DecemberViewController", "RatViewController", "OxViewController", "TigerViewController",
    "RabbitViewController", "DragonViewController", "SnakeViewController", "HorseViewController", "SheepViewController",
    "MonkeyViewController", "RoosterViewController", "DogViewController", "BoarViewController",
    "FeaturedTarrotViewController", "FeaturedAgeOfAquariusViewController", "FeaturedPlanetaryCyclesViewController",
    "FeaturedSupertitionsViewController",
};
// The thirteen table menus: one per sign plus the featured menu.
const std::vector<std::string> menuClasses {
    "AriesTableViewController", "FeauredTableViewController", "TaurusTableViewController", "GeminiTableViewController",
    "CancerTableViewController", "LeoTableViewController", "VirgoTableViewController", "LibraTableViewController",
    "ScorpioTableViewController", "SagittariusTableViewController", "CapricornTableViewController",
    "AquariusTableViewController", "PiscesTableViewController",
};
// Fifteen screens with no page and no menu of their own.
const std::vector<std::string> plainScreenClasses {
    "AriesDailyViewController", "TaurusDailyViewController", "GeminiDailyViewController", "CancerDailyViewController",
    "LeoDailyViewController", "VirgoDailyViewController", "LibraDailyViewController", "ScorpioDailyViewController",
    "SagittariusDailyViewController", "CapricornDailyViewController", "AquariusDailyViewController",
    "PiscesDailyViewController", "AquariusViewController", "CapricornViewController", "PiscesViewController",
};

// Follows every relationship and every segue button from a screen, as a user's taps would.
class StoryboardWalk {
public:
    // Records every screen under its registered class name, or "unregistered" when the runtime has
    // none, which the launch test then checks for. Tab and navigation controllers are not tapped
    // or checked as readers. Only a navigation controller's top screen is visited, not the rest of
    // its stack.
    void visit(const std::shared_ptr<UIViewController>& controller)
    {
        reached.insert(Runtime::shared().classNameOf(*controller).value_or("unregistered"));
        if (const auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller)) {
            for (const auto& tab : tabs->viewControllers()) {
                visit(tab);
            }
            return;
        }
        if (const auto navigation = std::dynamic_pointer_cast<UINavigationController>(controller)) {
            visit(navigation->topViewController());
            return;
        }
        checkReader(controller);
        // Only the root view's direct subviews are scanned, so a button nested deeper is never
        // tapped. A button with no handlers is skipped.
        for (const auto& subview : controller->view()->subviews()) {
            if (const auto button = std::dynamic_pointer_cast<UIButton>(subview); button && button->hasHandlers()) {
                follow(controller, *button);
            }
        }
    }

    std::set<std::string> reached;
    std::vector<std::string> readersWithoutPage;

private:
    // The navigation controller is fetched before the tap, so a push shows up as a changed top
    // screen. A push is checked before a presentation. Both are undone without animation so that
    // the source's next button starts from the same state. If neither happened, the button is
    // reported as leading nowhere.
    void follow(const std::shared_ptr<UIViewController>& source, UIButton& button)
    {
        const auto navigation = source->navigationController();
        button.sendActionsForControlEvents(UIControlEvents::TouchUpInside);
        if (navigation && navigation->topViewController() != source) {
            visit(navigation->topViewController());
            navigation->popViewControllerAnimated(false);
        } else if (const auto presented = source->presentedViewController()) {
            visit(presented);
            source->dismissViewControllerAnimatedCompletion(false, nullptr);
        } else {
            ADD_FAILURE() << "a segue button of " << reached.size() << " led nowhere: " << button.title().value_or("");
        }
    }

    // Accessing view loads the reader's view before the check. A reader whose web view is missing,
    // or was loaded zero times or more than once, is reported by its page name.
    void checkReader(const std::shared_ptr<UIViewController>& controller)
    {
        const auto reader = std::dynamic_pointer_cast<PageReaderViewController>(controller);
        if (!reader) {
            return;
        }
        reader->view();
        if (!reader->WebView() || reader->WebView()->loadCount() != 1) {
            readersWithoutPage.push_back(std::string(reader->pageName()));
        }
    }
};

std::shared_ptr<UIStoryboard> mainStoryboard()
{
    return UIStoryboard::storyboardWithNameBundle("Main", nullptr);
}

TEST(MainStoryboard, TheInitialSceneIsTheSignInScreenWithItsOutletsAndActionsConnected)
{
    const auto storyboard = mainStoryboard();
    // The cast yields null when the initial scene is some other class, which the assertion
    // catches.
    const auto signIn = std::dynamic_pointer_cast<SignInViewController>(storyboard->instantiateInitialViewController());
    ASSERT_NE(signIn, nullptr);
    EXPECT_NE(signIn->usernameTextField(), nullptr);
    EXPECT_NE(signIn->passwordTextField(), nullptr);
    EXPECT_NE(signIn->loginButton(), nullptr);
    EXPECT_NE(signIn->loginAnonymous(), nullptr);

    std::set<std::string> selectors;
    // Every action in the initial scene must name a selector the controller answers to. The set
    // then has to equal exactly these four, with duplicates collapsed.
    for (const auto& action : storyboard->document().initialScene().actions) {
        selectors.insert(action.target);
        EXPECT_TRUE(Runtime::shared().respondsToSelector(*signIn, action.target)) << action.target;
    }
    EXPECT_EQ(selectors, (std::set<std::string> {"loginButtonTapped:", "fbloginButtonTapped:", "registerButtonTapped:",
                             "loginAnonymousButtonTapped:"}));
}

// What a launch shows: the sign-in screen in the window, which hands it to "MainVC" as it loads.
TEST(MainStoryboard, EveryScreenIsReachedByTapsFromWhatALaunchShowsButTheSignInScreen)
{
    // Services reset and kept apart, so that nothing signs in.
    ServicesTestEnvironment services {ServicesTestEnvironment::configurationFor("127.0.0.1", 1883)};
    // Captures console output for the whole launch and walk, which the line count at the end
    // relies on.
    ConsoleCapture console;
    ApplicationUnderTest app;
    const auto window = std::make_shared<UIWindow>();
    window->setRootViewController(mainStoryboard()->instantiateInitialViewController());
    app.delegate->setWindow(window);
    // Showing the window loads the sign-in screen, which replaces the root with "MainVC", so the
    // root is expected to be a tab bar controller afterwards.
    window->makeKeyAndVisible();
    const auto mainScreen = std::dynamic_pointer_cast<UITabBarController>(window->rootViewController());
    ASSERT_NE(mainScreen, nullptr);

    StoryboardWalk walk;
    walk.visit(mainScreen);
    // The walk undoes every push and presentation, so the root must be the same tab bar controller
    // when it ends.
    EXPECT_EQ(window->rootViewController(), mainScreen);
    // The sign-in screen has been replaced by now and must not come back through any tap.
    EXPECT_FALSE(walk.reached.contains("Astro_Vane.SignInViewController"));

    for (const auto* group : {&readerClasses, &menuClasses, &plainScreenClasses}) {
        for (const auto& name : *group) {
            // Registered names carry a module prefix, so each bare name in the lists is prefixed
            // before lookup.
            EXPECT_TRUE(walk.reached.contains("Astro_Vane." + name)) << name << " is not reachable";
        }
    }
    // Guards the lists themselves: 64 readers, 13 menus and 15 plain screens, so an entry cannot
    // drop out unnoticed.
    EXPECT_EQ(readerClasses.size() + menuClasses.size() + plainScreenClasses.size(), 64u + 13u + 15u);
    EXPECT_TRUE(walk.readersWithoutPage.empty()) << walk.readersWithoutPage.front();
    // This screen is in none of the lists but must still be reached.
    EXPECT_TRUE(walk.reached.contains("Astro_Vane.SevenCyclesViewController"));
    // Every reached screen must map to a registered class name.
    EXPECT_FALSE(walk.reached.contains("unregistered"));
    EXPECT_EQ(console.lines().size(), 1u); // the calculator prints today's date when it opens
}

TEST(MainStoryboard, EverySceneClassIsRegistered)
{
    const auto storyboard = mainStoryboard();
    for (const auto& scene : storyboard->document().scenes()) {
        // Reports the scene id next to the class name, so an unregistered class can be found in
        // the storyboard.
        EXPECT_TRUE(Runtime::shared().hasClass(scene.className)) << scene.id << ": " << scene.className;
    }
}

TEST(MainStoryboard, MainVCIsAFreshTabBarControllerWithFourTabsEachTime)
{
    const auto storyboard = mainStoryboard();
    // Instantiates the same identifier twice. The results must be distinct objects, and their
    // first tabs must differ as well, so child controllers are not shared either.
    const auto first = std::dynamic_pointer_cast<UITabBarController>(storyboard->instantiateViewControllerWithIdentifier("MainVC"));
    const auto second = std::dynamic_pointer_cast<UITabBarController>(storyboard->instantiateViewControllerWithIdentifier("MainVC"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);

    std::vector<std::string> tabs;
    for (const auto& tab : first->viewControllers()) {
        tabs.push_back(tab->tabBarItemTitle().value_or(""));
    }
    // Tab titles are compared in order. A tab without a title reads as an empty string.
    EXPECT_EQ(tabs, (std::vector<std::string> {"Signs", "Chinese Zodiac", "Featured", "Seven Cycles"}));
    EXPECT_NE(first->viewControllers().front(), second->viewControllers().front());
}

}
