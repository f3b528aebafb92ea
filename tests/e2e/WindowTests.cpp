#include "e2e/DisplayDriver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DisplayDriver;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(waitUntil([] { return window() && gtk_widget_get_mapped(GTK_WIDGET(window())) && !tabTitles().empty(); }));
        returnToStart();
    }
};

TEST_F(WindowTest, LaunchShowsTheMainTabsAndARealClickChangesTab)
{
    EXPECT_STREQ(gtk_window_get_title(window()), "Astro Vane");
    EXPECT_THAT(tabTitles(), ElementsAre("Signs", "Chinese Zodiac", "Featured", "Seven Cycles"));
    EXPECT_TRUE(titleShown("Signs"));
    screenshot("launch-signs");

    click(shownLabel("Chinese Zodiac"));
    ASSERT_TRUE(waitUntil([] { return titleShown("Chinese Zodiac"); }));
    EXPECT_NE(shownRow("The Rooster"), nullptr);
    screenshot("chinese-zodiac");
}

TEST_F(WindowTest, AriesReadingLoadsInWebKitAndBackReturnsToAries)
{
    activate(shownRow("Aries"));
    ASSERT_TRUE(waitUntil([] { return titleShown("Aries"); }));
    screenshot("aries");

    activate(shownRow("2016"));
    ASSERT_TRUE(waitUntil([] { return titleShown("Aries 2016") && shownWebView(); }));
    auto* page = shownWebView();
    ASSERT_TRUE(waitForPage(page, "/2016-aries.html"));
    EXPECT_THAT(pageText(page), HasSubstr("Jupiter spends the first eight months of the year in Virgo"));
    screenshot("aries-2016");

    activate(shownBackButton());
    ASSERT_TRUE(waitUntil([] { return titleShown("Aries") && !shownWebView(); }));
    EXPECT_NE(shownRow("October 2016"), nullptr);
}

TEST_F(WindowTest, AriesMenuPresentsANewMenuThatEscapeDismisses)
{
    activate(shownRow("Aries"));
    ASSERT_TRUE(waitUntil([] { return shownRow("Aries Menu") != nullptr; }));
    activate(shownRow("Aries Menu"));
    ASSERT_TRUE(waitUntil([] { return titleShown("Aries") && shownRow("Aries for 2017") != nullptr; }));
    screenshot("aries-menu");

    activate(shownRow("Aries Daily"));
    ASSERT_TRUE(waitUntil(sheetShown));
    EXPECT_TRUE(titleShown("Aries"));
    EXPECT_NE(shownButton("Close"), nullptr);
    screenshot("aries-menu-presented");

    pressKey("Escape");
    ASSERT_TRUE(waitUntil([] { return !sheetShown(); }));
    EXPECT_TRUE(titleShown("Aries"));
    EXPECT_EQ(shownButton("Close"), nullptr);
}

}
