// The connection's own thread: one piece of work at a time, each started and finished once.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "TestSupport.h"
#include "plusitem/db/CallThread.h"
#include "plusitem/db/Error.h"

using plusitem::db::CallThread;
using plusitem::test::Gate;

namespace {

struct UnfinishedCase {
    const char* name;
    bool ended;  // the earlier work has ended (its finish just not called yet)
    friend void PrintTo(const UnfinishedCase& c, std::ostream* os) { *os << c.name; }
};

class CallThreadStart : public testing::TestWithParam<UnfinishedCase> {};

// A start before the earlier work's finish would take that finish for itself: the earlier finish
// would return before the new work ran. It is refused, and the earlier work is finished as usual.
TEST_P(CallThreadStart, WhileEarlierWorkIsUnfinishedIsRefused) {
    CallThread thread;
    Gate gate;
    std::atomic<bool> secondRan = false;
    thread.start([&] { gate.pass(); });
    if (GetParam().ended) {
        gate.open();
        while (!thread.idle()) {
            std::this_thread::yield();
        }
    }
#ifdef NDEBUG
    EXPECT_THROW(thread.start([&] { secondRan = true; }), plusitem::db::Error);
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(thread.start([&] { secondRan = true; }), "before the earlier work's finish");
#endif
    gate.open();
    thread.finish(nullptr);
    EXPECT_FALSE(secondRan) << "the refused work ran";
    // Finished: the next start is taken.
    thread.start([&] { secondRan = true; });
    thread.finish(nullptr);
    EXPECT_TRUE(secondRan);
}

INSTANTIATE_TEST_SUITE_P(Earlier, CallThreadStart,
                         testing::Values(UnfinishedCase{"Running", false},
                                         UnfinishedCase{"EndedNotFinished", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
