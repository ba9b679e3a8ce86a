// A window of 20 item records (a grid of 20 rows): re-reading it (the account names looked up
// once for the dialog's life, so a re-read of known names asks for none), and posting one change
// with the window's two re-reads. Embedded, and through the Firebird server on
// PLUSITEM_FB_SERVER (skipped when it is not set), where a relay counts the round trips on the
// wire.
// Usage: bench_account_names [re-reads]

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "BenchSupport.h"
#include "RoundTripCounter.h"
#include "TestSupport.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/db/DataLink.h"

using namespace plusitem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Window = 20;
constexpr int Posts = 25;
constexpr int CountedRounds = 20;

// A grid that shows twenty rows.
class TwentyRows : public db::DataLink {
  public:
    TwentyRows() { setBufferCount(Window); }
};

// The dialog's data with a grid of twenty rows, loaded.
struct Dialog {
    data::PlusItemData data;
    TwentyRows grid;
    int lookUps = 0;
    explicit Dialog(const test::TestConfig& config) : data(config.locator()) {
        grid.setDataSource(&data.DataSource1);
        data.SQLConnection1.setTraceHandler(
            [this](const std::string& sql, const std::vector<db::Value>&) {
                lookUps += sql.rfind("select first 1", 0) == 0 ? 1 : 0;
            });
        data.loaded();
        data.CDS_PlusItem.First();  // warm: every statement prepared
    }
    void post(int i) {
        data.CDS_PlusItem.Edit();
        data.CDS_PlusItemITEM_REMARK.setAsString("rep " + std::to_string(i));
        data.CDS_PlusItem.Post();
    }
};

void measure(const char* where, const test::TestConfig& config, const test::TestConfig* counted,
             bench::RoundTripCounter* counter, int rereads) {
    Dialog dialog(config);
    std::vector<double> reread, post;
    dialog.lookUps = 0;
    for (int i = 0; i < rereads; ++i) {
        const auto start = Clock::now();
        dialog.data.CDS_PlusItem.First();  // re-reads the whole window
        reread.push_back(bench::millisecondsSince(start));
    }
    const double lookUps = double(dialog.lookUps) / rereads;
    for (int i = 0; i < Posts; ++i) {
        const auto start = Clock::now();
        dialog.post(i);
        post.push_back(bench::millisecondsSince(start));
    }

    std::string tripsPerReread = "none (in process)", tripsPerPost = "none (in process)";
    if (counted != nullptr && counter != nullptr) {
        Dialog relayed(*counted);
        long before = counter->roundTrips();
        for (int i = 0; i < CountedRounds; ++i) {
            relayed.data.CDS_PlusItem.First();
        }
        char text[64];
        std::snprintf(text, sizeof text, "%.2f",
                      double(counter->roundTrips() - before) / CountedRounds);
        tripsPerReread = text;
        before = counter->roundTrips();
        for (int i = 0; i < CountedRounds; ++i) {
            relayed.post(i);
        }
        std::snprintf(text, sizeof text, "%.1f",
                      double(counter->roundTrips() - before) / CountedRounds);
        tripsPerPost = text;
    }
    std::printf("| %s | %.0f | %s | %s | %s | %s |\n", where, lookUps,
                bench::spread(reread, 3).c_str(), tripsPerReread.c_str(),
                bench::spread(post, 2).c_str(), tripsPerPost.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int rereads = argc > 1 ? std::atoi(argv[1]) : 300;
    std::printf(
        "| database | look-ups per re-read | window re-read ms | round trips per re-read | post "
        "one change ms | round trips per post |\n|---|---|---|---|---|---|\n");
    {
        test::TestDatabase database("names", bench::itemRowsSql(1000));
        test::TestConfig config("names");
        config.writeStandard(database.path());
        measure("embedded", config, nullptr, nullptr, rereads);
    }
    const test::ServerSettings server = test::serverSettings();
    if (server.host.empty()) {
        std::printf("(no server: set PLUSITEM_FB_SERVER=127.0.0.1)\n");
        return 0;
    }
    test::ServerDatabase database("names");
    setenv("ISC_USER", server.user.c_str(), 1);
    setenv("ISC_PASSWORD", server.password.c_str(), 1);
    test::runIsql(
        "CONNECT '" + database.connectString() + "';\n" + bench::itemRowsSql(1000) + "COMMIT;\n",
        "-ch BIG_5");
    unsetenv("ISC_PASSWORD");
    unsetenv("ISC_USER");
    test::TestConfig config("names-server");
    config.writeStandard(database.connectString(), "", server.user, server.password);
    bench::RoundTripCounter counter(server.host, 3050);
    test::TestConfig relayed("names-relayed");
    relayed.writeStandard(counter.connectString(database.path()), "", server.user, server.password);
    measure("server 127.0.0.1", config, &relayed, &counter, rereads);
    return 0;
}
