// The connection's thread and the waiting caller, over the real Firebird driver (embedded) wrapped
// by the fault driver: each interleaving is forced by holding a call at its end, and by a waiter
// that acts at a known wait of the caller's.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "plusitem/db/BusyIndicator.h"
#include "plusitem/db/SqlConnection.h"

using plusitem::db::BusyScope;
using plusitem::db::SqlConnection;
using plusitem::db::Value;
using plusitem::test::errorOf;
using plusitem::test::FaultInjection;
using plusitem::test::Gate;
using plusitem::test::TestConfig;
using plusitem::test::TestDatabase;

namespace {

// Waits as the dialog's thread does, blocking until the work is done; the nth wait from the last
// script on first runs the script's nth step (an empty one does nothing).
class ScriptedWaiter : public plusitem::db::CallWaiter {
  public:
    void script(std::vector<std::function<void()>> steps) {
        steps_ = std::move(steps);
        waits_ = 0;
    }
    void wait(const std::atomic<bool>& done) override {
        const std::size_t n = waits_++;
        if (n < steps_.size() && steps_[n]) {
            steps_[n]();
        }
        std::unique_lock lock(mutex_);
        woken_.wait(lock, [&] { return done.load(); });
    }
    void wake() override {
        const std::lock_guard lock(mutex_);
        woken_.notify_all();
    }

  private:
    std::vector<std::function<void()>> steps_;
    std::size_t waits_ = 0;
    std::mutex mutex_;
    std::condition_variable woken_;
};

// A query kept open on the connection: its close at a disconnect waits at a gate.
class GatedClient : public plusitem::db::ConnectionClient {
  public:
    void closeForDisconnect() override {
        gate.pass();
        closed = true;
    }
    Gate gate;
    std::atomic<bool> closed = false;
};

const std::string kBrokenOff =
    "\xA4\x77\xA4\xA4\xC2\x5F\xBB\x50\xB8\xEA\xAE\xC6\xAE\x77\xAA\xBA\xB3\x73\xBD\x75\xA1\x43\xA9"
    "\x7C"
    "\xA5\xBC\xA6\x73\xC0\xC9\xAA\xBA\xAD\xD7\xA7\xEF\xA4\xB4\xAB\x4F\xAF\x64\xA1\x43";  // 已中斷與資料庫的連線。…

// A connection through the fault driver to a fresh embedded database with two accounts, waiting
// through the scripted waiter.
class HandOver : public testing::Test {
  protected:
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');  // one folder per test
        db = std::make_unique<TestDatabase>(
            name,
            "insert into ACC_KIND (ACC_NO, ACC_NAME) values ('1', 'a');\n"
            "insert into ACC_KIND (ACC_NO, ACC_NAME) values ('2', 'b');");
        config = std::make_unique<TestConfig>(name);
        config->writeStandard(db->path());
        FaultInjection::useIn(*config);
        faults.reset();
        c = std::make_unique<SqlConnection>("SQLConnection1", "Tovrel", config->locator());
        c->setCallWaiter(&waiter);
        c->open();
    }
    void TearDown() override { faults.reset(); }

    std::int64_t accounts() {
        auto cursor = c->openQuery("select count(*) from ACC_KIND");
        std::vector<Value> row;
        c->handOver([&] { cursor->fetch(row); });
        return row.at(0).integerValue().raw;
    }
    std::string insert(plusitem::db::PreparedStatement& statement, const char* accNo) {
        return errorOf([&] { statement.execute({Value::text(accNo)}); });
    }

    FaultInjection faults;
    ScriptedWaiter waiter;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TestConfig> config;
    std::unique_ptr<SqlConnection> c;
};

// A reading ahead (the live view's, in the background) finds the link lost and still runs when
// the user's next operation begins and drops the lost link: the reading is finished first, and
// the drop has run when the operation goes on.
TEST_F(HandOver, ALostLinkIsDroppedOnlyAfterTheReadingAheadAndBeforeTheOperationGoesOn) {
    auto cursor = c->openQuery("select ACC_NO from ACC_KIND");
    GatedClient client;
    c->addClient(&client);
    faults.arm("prepare", 1);  // the reading's statement finds the link gone
    faults.hold("fetch", 1);   // then the reading's row from the open cursor is held
    c->startAhead([&] {
        EXPECT_NE(errorOf([&] { c->execute("update ACC_KIND set ACC_NAME = 'x'", {}); }),
                  "no error");
        std::vector<Value> row;
        cursor->fetch(row);
    });
    faults.awaitHeld();
    ASSERT_TRUE(c->lost());
    // The caller's first wait is for the reading, its second for the drop.
    waiter.script({[&] { faults.release(); }, [&] { client.gate.open(); }});
    {
        const BusyScope operation(&c->busyIndicator(), false);
        EXPECT_TRUE(client.closed) << "the drop of the lost link had not run";
        EXPECT_FALSE(c->lost());
        EXPECT_TRUE(c->aheadFinished());
    }
    client.gate.open();
    cursor.reset();
    EXPECT_EQ(accounts(), 2);  // the next operation connects again
}

// Work started ahead while earlier work started ahead still runs waits for it: the later work's
// finish comes after the later work, never after the earlier one alone.
TEST_F(HandOver, WorkStartedAheadIsNotOvertakenByTheNext) {
    auto cursor = c->openQuery("select ACC_NO from ACC_KIND");
    faults.hold("fetch", 1);
    c->startAhead([&] {
        std::vector<Value> row;
        cursor->fetch(row);
    });
    faults.awaitHeld();
    Gate secondGoesOn;
    std::atomic<bool> secondDone = false;
    // The first wait is for the earlier work, the second for the later one.
    waiter.script({[&] { faults.release(); }, [&] { secondGoesOn.open(); }});
    c->startAhead([&] {
        secondGoesOn.pass();
        secondDone = true;
    });
    c->finishAhead(&waiter);
    EXPECT_TRUE(secondDone) << "the finish returned before its own work ran";
    secondGoesOn.open();
    while (!secondDone) {
        std::this_thread::yield();  // work that ran behind the finish's back ends first
    }
    cursor.reset();
    EXPECT_EQ(accounts(), 2);
}

struct BreakOffCase {
    const char* name;
    bool sameStep;          // the next statement runs in the step that was broken off
    std::string nextError;  // what the next statement gives
    bool lostAfter;
    friend void PrintTo(const BreakOffCase& c, std::ostream* os) { *os << c.name; }
};

class HandOverBreakOff : public HandOver, public testing::WithParamInterface<BreakOffCase> {};

// The user's break-off is pressed as the first statement's call ends (held at its end). It is
// aimed at the step that runs: the rest of that step fails as broken off, but once the step has
// ended the next statement of the same operation runs as usual.
TEST_P(HandOverBreakOff, ReachesOnlyTheStepItWasAimedAt) {
    const BreakOffCase& p = GetParam();
    const BusyScope operation(&c->busyIndicator(), false);
    auto statement = c->prepare("insert into ACC_KIND (ACC_NO, ACC_NAME) values (?, 'x')");
    faults.hold("execute", 1);
    waiter.script({[&] {
        faults.awaitHeld();
        c->breakOff();
        faults.release();
    }});
    std::string first;
    std::string next;
    if (p.sameStep) {
        c->handOver([&] {
            first = insert(*statement, "3");
            next = insert(*statement, "4");
        });
    } else {
        first = insert(*statement, "3");
        next = insert(*statement, "4");
    }
    EXPECT_EQ(first, "no error");
    EXPECT_EQ(next, p.nextError);
    EXPECT_EQ(c->lost(), p.lostAfter);
}

INSTANTIATE_TEST_SUITE_P(Steps, HandOverBreakOff,
                         testing::Values(BreakOffCase{"NextStatementOfTheSameStep", true,
                                                      kBrokenOff, true},
                                         BreakOffCase{"NextStep", false, "no error", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A link that has been quiet longer than the check's while is asked first whether it is still
// there. One that died meanwhile (the server restarted, a router reset) is made again within the
// operation, which then goes on as if nothing had happened; only when that fails too is the user
// told, in Chinese first. A link used a moment ago is not asked.
struct QuietLinkCase {
    const char* name;
    bool quiet;
    bool dies;
    bool databaseGone;
    const char* errorStart;  // "no error", or how the error's text begins
    bool asked;  // whether the server was asked
    std::uint64_t newLinks;
};

class HandOverQuietLink : public HandOver, public testing::WithParamInterface<QuietLinkCase> {};

TEST_P(HandOverQuietLink, ADeadLinkIsMadeAgainWithinTheOperation) {
    const QuietLinkCase& t = GetParam();
    ASSERT_EQ(accounts(), 2);
    c->setQuietLinkCheck(t.quiet ? std::chrono::milliseconds(0) : std::chrono::hours(1));
    faults.reset();
    if (t.dies) {
        faults.arm("probe", 1);
    }
    if (t.databaseGone) {
        std::filesystem::rename(db->path(), db->path() + ".gone");
    }
    const std::uint64_t links = c->links();
    std::int64_t count = -1;
    const std::string error = errorOf([&] { count = accounts(); });
    if (t.databaseGone) {
        std::filesystem::rename(db->path() + ".gone", db->path());
    }
    EXPECT_EQ(error.substr(0, std::string(t.errorStart).size()), t.errorStart) << error;
    EXPECT_EQ(faults.calls("probe") > 0, t.asked);
    EXPECT_EQ(c->links() - links, t.newLinks);
    if (std::string(t.errorStart) == "no error") {
        EXPECT_EQ(count, 2);
    } else {
        EXPECT_NE(error.find("\r\n"), std::string::npos) << "no driver text after the first line";
        // The next operation connects again as usual.
        EXPECT_EQ(accounts(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandOverQuietLink,
    testing::Values(QuietLinkCase{"Alive", true, false, false, "no error", true, 0},
                    QuietLinkCase{"DiedAndMadeAgain", true, true, false, "no error", true, 1},
                    // 與資料庫的連線已中斷，重新連線也未成功。
                    QuietLinkCase{"DiedForGood", true, true, true,
                                  "\xBB\x50\xB8\xEA\xAE\xC6\xAE\x77", true, 0},
                    QuietLinkCase{"UsedAMomentAgo", false, true, false, "no error", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
