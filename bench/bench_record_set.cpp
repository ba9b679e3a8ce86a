// Opening the item record set over 1,000, 10,000 and 100,000 rows against the floor: the same
// select fetched through the Firebird client's C API into the statement's own buffers, nothing
// kept and nothing converted. Embedded database; every figure of a size comes from one run, the
// three loads taking turns in each repetition.
//
// Usage: bench_record_set [rows ...]
//        bench_record_set --memory DATABASE   (one open in a fresh process: heap and resident
//                                              growth; run by the first form)

#include <dlfcn.h>
#include <ibase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "TestSupport.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/db/DriverLoader.h"

using namespace plusitem;

namespace {

constexpr int Repetitions = 21;
constexpr int MemoryRuns = 5;
const char* const ItemQuery = "select * from PLUS_ITEM\r\norder by ITEM_ID";

// The client library's C API, nothing in between: the floor.
class ClientFetch {
  public:
    explicit ClientFetch(const std::string& database) {
        void* lib = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (lib == nullptr) {
            throw std::runtime_error("libfbclient.so.2 cannot be loaded");
        }
#define PLUSITEM_BENCH_RESOLVE(name) name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));
        PLUSITEM_BENCH_RESOLVE(isc_attach_database)
        PLUSITEM_BENCH_RESOLVE(isc_detach_database)
        PLUSITEM_BENCH_RESOLVE(isc_start_transaction)
        PLUSITEM_BENCH_RESOLVE(isc_commit_transaction)
        PLUSITEM_BENCH_RESOLVE(isc_dsql_allocate_statement)
        PLUSITEM_BENCH_RESOLVE(isc_dsql_prepare)
        PLUSITEM_BENCH_RESOLVE(isc_dsql_describe)
        PLUSITEM_BENCH_RESOLVE(isc_dsql_execute)
        PLUSITEM_BENCH_RESOLVE(isc_dsql_fetch)
        PLUSITEM_BENCH_RESOLVE(isc_dsql_free_statement)
#undef PLUSITEM_BENCH_RESOLVE
        const char dpb[] = {isc_dpb_version1,
                            isc_dpb_user_name,
                            6,
                            'S',
                            'Y',
                            'S',
                            'D',
                            'B',
                            'A',
                            isc_dpb_lc_ctype,
                            5,
                            'B',
                            'I',
                            'G',
                            '_',
                            '5'};
        isc_attach_database(status_, 0, database.c_str(), &db_, sizeof dpb, dpb);
        check("attach");
        // Read-only read committed, kept for every fetch, as the driver keeps its reads'.
        const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                            isc_tpb_rec_version, isc_tpb_wait};
        isc_start_transaction(status_, &tr_, 1, &db_, sizeof tpb, tpb);
        check("start");
    }
    ~ClientFetch() {
        isc_commit_transaction(status_, &tr_);
        isc_detach_database(status_, &db_);
    }

    // Prepares, executes and fetches every row; returns the row count.
    std::size_t fetchAll() {
        isc_stmt_handle stmt = 0;
        isc_dsql_allocate_statement(status_, &db_, &stmt);
        check("allocate");
        std::vector<char> daBytes(XSQLDA_LENGTH(20));
        auto* da = reinterpret_cast<XSQLDA*>(daBytes.data());
        da->version = SQLDA_VERSION1;
        da->sqln = 20;
        isc_dsql_prepare(status_, &tr_, &stmt, 0, ItemQuery, SQL_DIALECT_V6, da);
        check("prepare");
        std::vector<char> data;
        std::vector<short> nulls(static_cast<std::size_t>(da->sqld));
        std::size_t size = 0;
        for (int i = 0; i < da->sqld; ++i) {
            size += (static_cast<std::size_t>(da->sqlvar[i].sqllen) + 2 + 7) & ~std::size_t(7);
        }
        data.resize(size);
        size = 0;
        for (int i = 0; i < da->sqld; ++i) {
            da->sqlvar[i].sqldata = data.data() + size;
            da->sqlvar[i].sqlind = &nulls[static_cast<std::size_t>(i)];
            size += (static_cast<std::size_t>(da->sqlvar[i].sqllen) + 2 + 7) & ~std::size_t(7);
        }
        isc_dsql_execute(status_, &tr_, &stmt, SQLDA_VERSION1, nullptr);
        check("execute");
        std::size_t rows = 0;
        while (isc_dsql_fetch(status_, &stmt, SQLDA_VERSION1, da) == 0) {
            ++rows;
        }
        isc_dsql_free_statement(status_, &stmt, DSQL_drop);
        return rows;
    }

  private:
    void check(const char* what) {
        if (status_[0] == 1 && status_[1] != 0) {
            throw std::runtime_error(std::string("client API call failed: ") + what);
        }
    }

#define PLUSITEM_BENCH_MEMBER(name) decltype(&::name) name = nullptr;
    PLUSITEM_BENCH_MEMBER(isc_attach_database)
    PLUSITEM_BENCH_MEMBER(isc_detach_database)
    PLUSITEM_BENCH_MEMBER(isc_start_transaction)
    PLUSITEM_BENCH_MEMBER(isc_commit_transaction)
    PLUSITEM_BENCH_MEMBER(isc_dsql_allocate_statement)
    PLUSITEM_BENCH_MEMBER(isc_dsql_prepare)
    PLUSITEM_BENCH_MEMBER(isc_dsql_describe)
    PLUSITEM_BENCH_MEMBER(isc_dsql_execute)
    PLUSITEM_BENCH_MEMBER(isc_dsql_fetch)
    PLUSITEM_BENCH_MEMBER(isc_dsql_free_statement)
#undef PLUSITEM_BENCH_MEMBER
    ISC_STATUS_ARRAY status_{};
    isc_db_handle db_ = 0;
    isc_tr_handle tr_ = 0;
};

struct DriverFetch {
    std::size_t rows = 0;
    std::size_t rawBytes = 0;  // text bytes, 8 per number, nothing for no value
};

// Every row through the driver interface, nothing kept.
DriverFetch driverFetch(db::DriverConnection& link) {
    DriverFetch f;
    auto statement = link.prepare(ItemQuery);
    auto cursor = statement->open({});
    std::vector<db::Value> row;
    while (cursor->fetch(row)) {
        ++f.rows;
        for (const auto& v : row) {
            f.rawBytes += v.isText() ? v.bytes().size() : (v.isNull() ? 0 : 8);
        }
    }
    return f;
}

std::unique_ptr<db::Driver> loadDriver() {
    auto entry = db::DriverLoader::load(PLUSITEM_FB_DRIVER, "getSQLDriverINTERBASE", {});
    db::Driver* raw = nullptr;
    if (entry("libfbclient.so.2", "", &raw) != 0 || raw == nullptr) {
        throw std::runtime_error("the Firebird client library cannot be loaded");
    }
    return std::unique_ptr<db::Driver>(raw);
}

// One open of the record set in this fresh process, after the database's pages were read once
// by another attachment that stays (the engine's page cache is the database's, not the load's,
// and the floor has it too) and free memory was given back.
int memoryRun(const std::string& database) {
    test::TestConfig config("bench-memory");
    config.writeStandard(database);
    // Kept open: the database stays open with its pages cached, as for the floor.
    ClientFetch warm(database);
    warm.fetchAll();
    data::PlusItemData data(config.locator());
    data.SQLConnection1.open();
    bench::returnFreeMemory();
    const std::size_t heap = bench::heapInUse();
    const std::size_t resident = bench::residentBytes();
    data.CDS_PlusItem.open();
    std::printf("%zu %zu\n", bench::heapInUse() - heap, bench::residentBytes() - resident);
    return 0;
}

// Heap and resident growth of an open, each in a fresh process (this program again).
void memoryRuns(const std::string& database, std::vector<double>& heap,
                std::vector<double>& resident) {
    for (int i = 0; i < MemoryRuns; ++i) {
        const std::string command =
            "/proc/" + std::to_string(getpid()) + "/exe --memory '" + database + "'";
        FILE* out = popen(command.c_str(), "r");
        long long h = 0, r = 0;
        if (out == nullptr || std::fscanf(out, "%lld %lld", &h, &r) != 2) {
            std::fprintf(stderr, "memory run failed\n");
        }
        if (out != nullptr) {
            pclose(out);
        }
        heap.push_back(double(h));
        resident.push_back(double(r));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--memory") == 0) {
        return memoryRun(argv[2]);
    }
    std::vector<int> sizes = {1000, 10000, 100000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i) {
            sizes.push_back(std::atoi(argv[i]));
        }
    }
    auto driver = loadDriver();

    std::printf(
        "| rows | raw bytes | floor ms | floor CPU ms | driver fetch ms | driver fetch CPU ms | "
        "driver / floor (CPU) | record set open ms | open CPU ms | open / floor (CPU) | "
        "heap held / raw | resident growth / raw |\n"
        "|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const int n : sizes) {
        test::TestDatabase database("bench" + std::to_string(n), bench::itemRowsSql(n));
        test::TestConfig config("bench" + std::to_string(n));
        config.writeStandard(database.path());
        std::vector<double> floorMs, fetchMs, openMs, fetchRatio, openRatio;
        std::vector<double> floorCpu, fetchCpu, openCpu, openFaults;
        DriverFetch shape;
        {
            // Embedded Firebird opens a database file for one process only: everything here is
            // closed again before the memory runs.
            ClientFetch floor(database.path());
            auto link = driver->createConnection();
            db::DriverOptions options;
            options.serverCharSet = "BIG_5";
            options.sqlDialect = 3;
            link->connect(database.path(), "SYSDBA", "", options);
            shape = driverFetch(*link);  // warms the page cache as well
            floor.fetchAll();

            for (int rep = 0; rep < Repetitions; ++rep) {
                bench::Stopwatch watch;
                floor.fetchAll();
                floorMs.push_back(watch.wallMs());
                floorCpu.push_back(watch.cpuMs());

                watch = bench::Stopwatch();
                driverFetch(*link);
                fetchMs.push_back(watch.wallMs());
                fetchCpu.push_back(watch.cpuMs());

                data::PlusItemData data(config.locator());
                data.SQLConnection1.open();
                const long faults = bench::minorFaults();
                watch = bench::Stopwatch();
                data.CDS_PlusItem.open();
                openFaults.push_back(double(bench::minorFaults() - faults));
                openMs.push_back(watch.wallMs());
                openCpu.push_back(watch.cpuMs());

                fetchRatio.push_back(fetchCpu.back() / floorCpu.back());
                openRatio.push_back(openCpu.back() / floorCpu.back());
            }
            link->disconnect();
        }
        std::fprintf(stderr, "%d rows: page faults per open %s\n", n,
                     bench::spread(openFaults, 0).c_str());
        std::vector<double> heap, resident;
        memoryRuns(database.path(), heap, resident);
        for (double& h : heap) {
            h /= double(shape.rawBytes);
        }
        for (double& r : resident) {
            r /= double(shape.rawBytes);
        }
        std::printf("| %d | %zu | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", n,
                    shape.rawBytes, bench::spread(floorMs, 1).c_str(),
                    bench::spread(floorCpu, 1).c_str(), bench::spread(fetchMs, 1).c_str(),
                    bench::spread(fetchCpu, 1).c_str(), bench::spread(fetchRatio, 3).c_str(),
                    bench::spread(openMs, 1).c_str(), bench::spread(openCpu, 1).c_str(),
                    bench::spread(openRatio, 3).c_str(), bench::spread(heap, 2).c_str(),
                    bench::spread(resident, 2).c_str());
        std::fflush(stdout);
    }
    return 0;
}
