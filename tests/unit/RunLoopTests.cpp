#include "platform/foundation/NSRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The end of the application is posted this way, so that it never waits behind a backlog.
TEST(MainRunLoop, ATaskPostedFirstRunsAheadOfThoseWaiting)
{
    auto& loop = NSRunLoop::mainRunLoop();
    loop.runPending();
    std::vector<std::string> ran;
    loop.post([&] { ran.push_back("message 1"); });
    loop.post([&] { ran.push_back("message 2"); });
    loop.postFirst([&] { ran.push_back("end"); });

    EXPECT_TRUE(loop.hasPending());
    loop.runPending();
    EXPECT_EQ(ran, (std::vector<std::string> {"end", "message 1", "message 2"}));
    EXPECT_FALSE(loop.hasPending());
}

}
