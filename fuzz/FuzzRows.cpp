// The rows a driver hands back (any column types and sizes, NULLs, any text bytes, every double
// bit pattern) go through the provider's packing into the record set's compact rows and come back
// exactly as they went in, whole and one column at a time.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "RowDriver.h"
#include "plusitem/db/ConfigLocator.h"
#include "plusitem/db/DataSetProvider.h"
#include "plusitem/db/SqlConnection.h"
#include "plusitem/db/SqlQuery.h"

using namespace plusitem::db;

namespace {

void require(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Equal as stored: doubles bit for bit, so that a NaN equals itself and -0 differs from 0.
bool same(const Value& a, const Value& b) {
    if (a.isReal() && b.isReal()) {
        const double x = a.realValue();
        const double y = b.realValue();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

struct Setup {
    SqlConnection connection;
    SqlQuery query;
    DataSetProvider provider;
    decltype(&plusitemRowsDecode) decode = nullptr;

    explicit Setup(const std::string& dir)
        : connection("SQLConnection1", "Tovrel", ConfigLocator(dir + "/none.conf", dir)),
          query("SQL_Rows", &connection),
          provider("DSP_Rows", &query) {
        std::ofstream(dir + "/dbxconnections.ini") << "[Tovrel]\nDriverName=Rows\nDatabase=rows\n";
        std::ofstream(dir + "/dbxdrivers.ini")
            << "[Rows]\nLibraryName=" PLUSITEM_ROW_DRIVER
               "\nVendorLib=none\nGetDriverFunc=getSQLDriverINTERBASE\n";
        void* library = dlopen(PLUSITEM_ROW_DRIVER, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        require(library != nullptr);
        decode = reinterpret_cast<decltype(decode)>(dlsym(library, "plusitemRowsDecode"));
        require(decode != nullptr);
        query.setCommandText("select * from ROWS");
        connection.open();
    }
};

Setup& setup() {
    static Setup* s = [] {
        const char* base = std::getenv("TMPDIR");
        const std::string dir = std::string(base != nullptr ? base : "/tmp") +
                                "/plusitem-fuzz-rows-" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
        return new Setup(dir);
    }();
    return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setup& s = setup();
    const FuzzResult& sent = *s.decode(data, size);
    const DataPacket packet = s.provider.getRecords();
    require(!s.query.active());  // the provider closed the query it opened

    require(packet.columns.size() == sent.columns.size());
    for (std::size_t c = 0; c < sent.columns.size(); ++c) {
        require(packet.columns[c].name == sent.columns[c].name);
        require(packet.columns[c].type == sent.columns[c].type);
        require(packet.columns[c].size == sent.columns[c].size);
    }
    require(packet.rows.size() == sent.rows.size());
    for (std::size_t r = 0; r < sent.rows.size(); ++r) {
        const auto values = packet.rows[r].unpack();
        require(values.size() == sent.rows[r].size());
        for (std::size_t c = 0; c < values.size(); ++c) {
            require(same(values[c], sent.rows[r][c]));
            require(same(packet.rows[r].get(c), sent.rows[r][c]));
        }
        require(packet.rows[r].get(values.size()).isNull());
        const PackedRow copy = packet.rows[r];
        require(copy == packet.rows[r]);
        require(PackedRow::pack(values) == packet.rows[r]);
    }
    return 0;
}
