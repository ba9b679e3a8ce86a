// The live view of other tills' commits: the delay from another connection's commit to the
// change in the open dialog's record set (the alert, then the check that reads the row), over
// 100 commits, embedded and through the server; and what one check costs over 100,000 items when
// nothing changed and when one row did (every row's version read and compared).
// Usage: bench_live [items]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "TestSupport.h"
#include "plusitem/data/PlusItemData.h"

using namespace plusitem;

namespace {

// A check to its end: the reading in the background, then taking it in.
void check(data::ItemLiveView& live, bool force) {
    live.checkIfDue(force);
    while (live.reading()) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        live.checkIfDue();
    }
}

// The dialog's data over a database (a file embedded, or host:path through the server) and a
// second connection that commits.
struct Till {
    Till(const std::string& name, const std::string& database, const std::string& user,
         const std::string& password)
        : config(name) {
        config.writeStandard(database, "", user, password);
        data = std::make_unique<data::PlusItemData>(config.locator());
        data->loaded();
        other = std::make_unique<test::DirectLink>(database, user, password);
        data->liveView().setWake([] {});
        data->liveView().listen();
    }
    test::TestConfig config;
    std::unique_ptr<data::PlusItemData> data;
    std::unique_ptr<test::DirectLink> other;
};

void delays(const char* what, Till& till) {
    auto& live = till.data->liveView();
    // A first alert may come with the count so far.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    check(live, false);
    std::vector<double> ms;
    for (int i = 0; i < 100; ++i) {
        const std::string name = "n" + std::to_string(i);
        const auto start = std::chrono::steady_clock::now();
        till.other->exec("update PLUS_ITEM set ITEM_NAME = ? where ITEM_ID = '00001'",
                         {db::Value::text(name)});
        while (!live.due()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        check(live, false);
        ms.push_back(bench::millisecondsSince(start));
        if (till.data->CDS_PlusItemITEM_NAME.valueAt(1).bytes() != name) {
            std::printf("the change did not arrive\n");
            std::exit(1);
        }
    }
    std::printf("| %s | %s | %.1f |\n", what, bench::spread(ms, 1).c_str(),
                *std::max_element(ms.begin(), ms.end()));
}

}  // namespace

int main(int argc, char** argv) {
    const int items = argc > 1 ? std::atoi(argv[1]) : 100000;

    std::printf(
        "Delay from another connection's commit (of one row) to the record set holding "
        "it, 100 commits, 20 items:\n\n| database | ms median (lowest–highest) | ms "
        "worst |\n|---|---|---|\n");
    {
        test::TestDatabase database("bench-live-delay", bench::itemRowsSql(20));
        Till till("bench-live-delay", database.path(), "SYSDBA", "");
        delays("embedded", till);
    }
    const test::ServerSettings server = test::serverSettings();
    if (!server.host.empty()) {
        test::ServerDatabase database("bench-live-delay-server");
        test::DirectLink(database.connectString(), server.user, server.password)
            .exec(
                "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 20) DO BEGIN "
                "INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME) VALUES (LPAD(:i, 5, '0'), 'x'); "
                "i = i + 1; END END");
        Till till("bench-live-delay-server", database.connectString(), server.user,
                  server.password);
        delays("through the server on 127.0.0.1", till);
    }

    std::printf(
        "\nOne check over %d items (embedded), 20 repetitions:\n\n| check | ms wall | ms "
        "CPU | rows read |\n|---|---|---|---|\n",
        items);
    test::TestDatabase database("bench-live", bench::itemRowsSql(items));
    Till till("bench-live", database.path(), "SYSDBA", "");
    auto& live = till.data->liveView();
    for (const bool oneChanged : {false, true}) {
        std::vector<double> wall;
        std::vector<double> cpu;
        const std::int64_t readBefore = live.rowsRead();
        for (int i = 0; i < 20; ++i) {
            if (oneChanged) {
                till.other->exec("update PLUS_ITEM set ITEM_NAME = ? where ITEM_ID = '05000'",
                                 {db::Value::text("c" + std::to_string(i))});
            }
            const bench::Stopwatch watch;
            check(live, true);
            wall.push_back(watch.wallMs());
            cpu.push_back(watch.cpuMs());
        }
        std::printf("| %s | %s | %s | %lld |\n", oneChanged ? "one row changed" : "nothing changed",
                    bench::spread(wall, 1).c_str(), bench::spread(cpu, 1).c_str(),
                    static_cast<long long>(live.rowsRead() - readBefore));
    }
    std::printf("\nReading every row's version at opening, %d items: ", items);
    {
        std::vector<double> wall;
        for (int i = 0; i < 10; ++i) {
            const bench::Stopwatch watch;
            live.readVersions();
            wall.push_back(watch.wallMs());
        }
        std::printf("%s ms\n", bench::spread(wall, 1).c_str());
    }
    return 0;
}
