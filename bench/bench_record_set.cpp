// Opening the item record set over 1,000, 10,000 and 100,000 rows, and posting one change,
// against fetching the same rows through the bare driver. Embedded database, window of one
// record (no grid). Usage: bench_record_set [rows ...]

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "TestSupport.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/db/DriverLoader.h"

using namespace plusitem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Repetitions = 11;
const char* const ItemQuery = "select * from PLUS_ITEM\r\norder by ITEM_ID";

struct BareFetch {
    double ms = 0;
    std::size_t rows = 0;
    std::size_t rawBytes = 0;  // text bytes, 8 per number, nothing for no value
};

BareFetch bareFetch(db::DriverConnection& link) {
    BareFetch f;
    const auto start = Clock::now();
    auto statement = link.prepare(ItemQuery);
    auto cursor = statement->open({});
    std::vector<db::Value> row;
    while (cursor->fetch(row)) {
        ++f.rows;
        for (const auto& v : row) {
            f.rawBytes += v.isText() ? v.bytes().size() : (v.isNull() ? 0 : 8);
        }
    }
    cursor.reset();
    f.ms = bench::millisecondsSince(start);
    return f;
}

std::unique_ptr<db::DriverConnection> bareLink(const std::string& path, db::Driver& driver) {
    auto link = driver.createConnection();
    db::DriverOptions options;
    options.serverCharSet = "BIG_5";
    options.sqlDialect = 3;
    link->connect(path, "SYSDBA", "", options);
    return link;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {1000, 10000, 100000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i) {
            sizes.push_back(std::atoi(argv[i]));
        }
    }
    auto entry = db::DriverLoader::load(PLUSITEM_FB_DRIVER, "getSQLDriverINTERBASE", {});
    db::Driver* raw = nullptr;
    if (entry("libfbclient.so.2", "", &raw) != 0 || raw == nullptr) {
        std::fprintf(stderr, "the Firebird client library cannot be loaded\n");
        return 1;
    }
    std::unique_ptr<db::Driver> driver(raw);

    std::printf(
        "| rows | bare fetch ms | record set open ms | ratio | raw bytes | heap held | "
        "heap / raw | post one change ms |\n|---|---|---|---|---|---|---|---|\n");
    for (const int n : sizes) {
        test::TestDatabase database("bench" + std::to_string(n), bench::itemRowsSql(n));
        test::TestConfig config("bench" + std::to_string(n));
        config.writeStandard(database.path());
        auto link = bareLink(database.path(), *driver);
        BareFetch shape = bareFetch(*link);  // warms the page cache as well

        std::vector<double> bare, open, post, ratio;
        std::size_t heap = 0;
        for (int rep = 0; rep < Repetitions; ++rep) {
            const double b = bareFetch(*link).ms;
            bare.push_back(b);

            data::PlusItemData data(config.locator());
            data.SQLConnection1.open();
            const std::size_t before = bench::heapInUse();
            auto start = Clock::now();
            data.CDS_PlusItem.open();
            const double o = bench::millisecondsSince(start);
            heap = bench::heapInUse() - before;
            open.push_back(o);
            ratio.push_back(o / b);

            start = Clock::now();
            data.CDS_PlusItem.Edit();
            data.CDS_PlusItemITEM_REMARK.setAsString("rep " + std::to_string(rep));
            data.CDS_PlusItem.Post();
            post.push_back(bench::millisecondsSince(start));
        }
        std::printf("| %d | %.1f | %.1f | %.2f | %zu | %zu | %.2f | %.2f |\n", n,
                    bench::median(bare), bench::median(open), bench::median(ratio), shape.rawBytes,
                    heap, double(heap) / double(shape.rawBytes), bench::median(post));
        link->disconnect();
    }
    return 0;
}
