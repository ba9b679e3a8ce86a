// Re-reading a window of 20 item records: one account-name look-up per record. Embedded, and
// through the Firebird server on PLUSITEM_FB_SERVER (skipped when it is not set).
// Usage: bench_account_names [re-reads]

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "TestSupport.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/db/DataLink.h"
#include "plusitem/db/DriverLoader.h"

using namespace plusitem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Window = 20;

// A grid that shows twenty rows.
class TwentyRows : public db::DataLink {
  public:
    TwentyRows() { setBufferCount(Window); }
};

void measure(const char* where, const test::TestConfig& config, int rereads) {
    data::PlusItemData data(config.locator());
    TwentyRows grid;
    grid.setDataSource(&data.DataSource1);
    int lookUps = 0;
    data.SQLConnection1.setTraceHandler([&](const std::string& sql, const std::vector<db::Value>&) {
        lookUps += sql.rfind("select first 1", 0) == 0 ? 1 : 0;
    });
    data.loaded();
    data.CDS_PlusItem.First();  // warm
    std::vector<double> times;
    lookUps = 0;
    for (int i = 0; i < rereads; ++i) {
        const auto start = Clock::now();
        data.CDS_PlusItem.First();  // re-reads the whole window
        times.push_back(bench::millisecondsSince(start));
    }
    const double ms = bench::median(times);
    std::printf("| %s | %d | %.1f | %.3f | %.1f |\n", where, lookUps / rereads,
                double(lookUps) / rereads, ms, 1000 * ms / Window);
}

// The same twenty look-ups through the bare driver: each in a short read transaction of its own
// (as reads outside a transaction run today), and all inside one transaction that is already open
// (what a read transaction kept open between look-ups would cost).
void bareLookUps(const char* where, const std::string& database, const std::string& user,
                 const std::string& password, int rereads) {
    auto entry = db::DriverLoader::load(PLUSITEM_FB_DRIVER, "getSQLDriverINTERBASE", {});
    db::Driver* raw = nullptr;
    if (entry("libfbclient.so.2", "", &raw) != 0 || raw == nullptr) {
        return;
    }
    std::unique_ptr<db::Driver> driver(raw);
    auto link = driver->createConnection();
    db::DriverOptions options;
    options.serverCharSet = "BIG_5";
    options.sqlDialect = 3;
    link->connect(database, user, password, options);
    auto statement = link->prepare("select first 1 ACC_NAME from ACC_KIND where ACC_NO = ?");
    auto window = [&] {
        std::vector<db::Value> row;
        for (int i = 0; i < Window; ++i) {
            auto cursor = statement->open({db::Value::text(std::to_string(4101 + i))});
            cursor->fetch(row);
        }
    };
    for (const bool open : {false, true}) {
        if (open) {
            link->beginTransaction(db::Isolation::ReadCommitted);
        }
        window();
        std::vector<double> times;
        for (int i = 0; i < rereads; ++i) {
            const auto start = Clock::now();
            window();
            times.push_back(bench::millisecondsSince(start));
        }
        const double ms = bench::median(times);
        std::printf("| %s, bare driver, %s | %d | %d | %.3f | %.1f |\n", where,
                    open ? "one open transaction" : "short transaction each", Window, Window, ms,
                    1000 * ms / Window);
        if (open) {
            link->commit();
        }
    }
    statement.reset();
    link->disconnect();
}

}  // namespace

int main(int argc, char** argv) {
    const int rereads = argc > 1 ? std::atoi(argv[1]) : 200;
    std::printf(
        "| database | records in window | look-ups per re-read | re-read ms (median) | "
        "µs per name |\n|---|---|---|---|---|\n");
    {
        test::TestDatabase database("names", bench::itemRowsSql(1000));
        test::TestConfig config("names");
        config.writeStandard(database.path());
        measure("embedded", config, rereads);
        bareLookUps("embedded", database.path(), "SYSDBA", "", rereads);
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
    measure("server 127.0.0.1", config, rereads);
    bareLookUps("server 127.0.0.1", database.connectString(), server.user, server.password,
                rereads);
    return 0;
}
