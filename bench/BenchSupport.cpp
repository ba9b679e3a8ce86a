/*
 * Benchmark helpers for Linux and glibc. They provide Firebird SQL that fills the account and item
 * tables, wall and process-CPU timing, a median and a "median (lowest–highest)" text, and readings
 * of heap, resident memory and minor faults. Stopwatch reads both clocks once when it is made, and
 * each reading is a difference from those.
 */
#include "BenchSupport.h"

#include <malloc.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "TestSupport.h"

namespace plusitem::bench {

std::string itemRowsSql(int count) {
    using plusitem::test::big5;
    // SET TERM swaps the terminator so the block's inner semicolons don't end the statement. The
    // second loop gives item i the code LPAD(i,5,'0'); for example i=7 gives '00007', account
    // 4101+7=4108, sign '-' because 7 is odd, and U_RATE 0.7, while i=10 has no remark and no
    // group.
    return "SET TERM ^ ;\n"
           "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN\n"
           "  WHILE (i < 20) DO BEGIN\n"
           "    INSERT INTO ACC_KIND (ACC_NO, ACC_NAME, KIND_CODE, KIND_CODE_NAME) VALUES (\n"
           "      4101 + :i, '" +
           big5("營業收入明細科目") + "' || :i, '4', '" + big5("收入") +
           "');\n"
           "    i = i + 1;\n"
           "  END\n"
           "  i = 0;\n"
           "  WHILE (i < " +
           std::to_string(count) +
           ") DO BEGIN\n"
           "    INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME, P_M, ACC_NO, AUTO_SHOW, U_RATE,\n"
           "                           ITEM_REMARK, ITEM_GROUP) VALUES (\n"
           "      LPAD(:i, 5, '0'), '" +
           big5("服務費折讓") +
           "' || :i, IIF(MOD(:i, 2) = 0, '+', '-'),\n"
           "      4101 + MOD(:i, 20), IIF(MOD(:i, 3) = 0, 'Y', 'N'), MOD(:i, 1000) / 10.0,\n"
           "      IIF(MOD(:i, 10) = 0, NULL, '" +
           big5("季節性優惠，依合約條件計算") +
           "'),\n"
           "      IIF(MOD(:i, 10) = 0, NULL, 'G' || MOD(:i, 7)));\n"
           "    i = i + 1;\n"
           "  END\n"
           "END^\n"
           "SET TERM ; ^\n";
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

namespace {

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Seconds and nanoseconds become milliseconds; for example 2 s plus 500,000 ns gives 2000.5.
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

}  // namespace

Stopwatch::Stopwatch() : wall_(std::chrono::steady_clock::now()), cpu_(processCpuMs()) {}

double Stopwatch::wallMs() const {
    return millisecondsSince(wall_);
}

double Stopwatch::cpuMs() const {
    return processCpuMs() - cpu_;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Sorting a copy leaves the caller's vector untouched. For an even count the upper middle is
    // taken, not an average: {1,2,3,4} gives index 2, which is 3. An empty vector gives 0.
    return values.empty() ? 0 : values[values.size() / 2];
}

std::string spread(std::vector<double> values, int decimals) {
    if (values.empty()) {
        return "-";
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char text[96];
    // For example {3,1,2} with 1 decimal gives "2.0 (1.0–3.0)". snprintf truncates to the 96-byte
    // buffer rather than overrunning it.
    std::snprintf(text, sizeof text, "%.*f (%.*f–%.*f)", decimals, median(values), decimals, *low,
                  decimals, *high);
    return text;
}

std::size_t heapInUse() {
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;  // blocks of their own (mmap) count too
}

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    // The second statm field is resident pages, so it is multiplied by the page size. If the file
    // can't be read, resident stays 0 and so does the result.
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void returnFreeMemory() {
    malloc_trim(0);
}

}  // namespace plusitem::bench
