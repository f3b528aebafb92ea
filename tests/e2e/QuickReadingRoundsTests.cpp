#include "e2e/DisplayDriver.h"
#include "support/FileText.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace DisplayDriver;

namespace {

// This process and every process it started (the X server, WebKit's web and network processes).
std::vector<std::string> processTree(const std::string& pid)
{
    std::vector<std::string> tree {pid};
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task", error)) {
        std::istringstream children(fileText(task.path() / "children"));
        for (std::string child; children >> child;) {
            const auto below = processTree(child);
            tree.insert(tree.end(), below.begin(), below.end());
        }
    }
    return tree;
}

// The number after "Name:" in a /proc file of such lines; 0 when there is none.
long procField(const std::string& text, const std::string& name)
{
    const auto at = ("\n" + text).find("\n" + name + ":");
    return at == std::string::npos ? 0 : std::atol(text.c_str() + at + name.size() + 1);
}

struct Footprint {
    long pssKilobytes = 0;
    long threads = 0;
};

std::ostream& operator<<(std::ostream& out, const Footprint& footprint)
{
    return out << footprint.pssKilobytes / 1024 << " MB in " << footprint.threads << " threads";
}

Footprint footprint()
{
    Footprint total;
    for (const auto& pid : processTree(std::to_string(::getpid()))) {
        total.pssKilobytes += procField(fileText("/proc/" + pid + "/smaps_rollup"), "Pss");
        total.threads += procField(fileText("/proc/" + pid + "/status"), "Threads");
    }
    return total;
}

// Once no reader is shown any more and WebKit has had a moment to let go of what it took.
Footprint settledFootprint()
{
    settle(std::chrono::milliseconds(1200));
    return footprint();
}

// Opens Aries 2016 and goes back, each after the pause, without waiting for the page or the slide.
void openAndGoBack(std::chrono::milliseconds pause)
{
    GtkWidget* row = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (row = shownRow("2016")) != nullptr; }));
    activate(row);
    settle(pause);
    GtkWidget* back = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (back = shownBackButton()) != nullptr; }));
    // As a click does: activating a button clicks it only after a quarter of a second.
    g_signal_emit_by_name(back, "clicked");
    settle(pause);
}

class QuickReadingRoundsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(waitUntil([] { return window() && gtk_widget_get_mapped(GTK_WIDGET(window())) && !tabTitles().empty(); }));
        returnToStart();
        activate(shownRow("Aries"));
        ASSERT_TRUE(waitUntil([] { return titleShown("Aries"); }));
    }
};

TEST_F(QuickReadingRoundsTest, FortyQuickRoundsLeaveTheProcessesWhereOneRoundLeftThem)
{
    openAndGoBack(std::chrono::milliseconds(400));
    const auto afterOne = settledFootprint();
    for (int round = 0; round < 40 && !HasFatalFailure(); ++round) {
        openAndGoBack(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(waitUntil([] { return titleShown("Aries") && !shownWebView(); }));
    const auto afterForty = settledFootprint();
    std::cerr << "after one round: " << afterOne << "; after forty quick rounds: " << afterForty << "\n";
    EXPECT_LT(afterForty.pssKilobytes, afterOne.pssKilobytes + 60 * 1024);
    EXPECT_LE(afterForty.threads, afterOne.threads + 4);
}

}
