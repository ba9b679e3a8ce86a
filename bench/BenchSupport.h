#pragma once

// Shared pieces of the benchmarks: item rows in bulk, a clock, medians and spreads, heap in use
// and resident memory.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace plusitem::bench {

// SQL that fills PLUS_ITEM with count realistic items (Chinese names and remarks, accounts 4101
// to 4120, every tenth without remark or group) and ACC_KIND with the twenty accounts.
std::string itemRowsSql(int count);

double millisecondsSince(std::chrono::steady_clock::time_point start);

// Wall time and the CPU time of every thread of this process (the embedded engine's included)
// since it was made. On a machine shared with other work, the CPU time is the steadier measure of
// what a piece of code costs: time spent waiting for a core does not count.
class Stopwatch {
  public:
    Stopwatch();
    double wallMs() const;
    double cpuMs() const;

  private:
    std::chrono::steady_clock::time_point wall_;
    double cpu_;
};
double median(std::vector<double> values);
// "median (lowest–highest)" with the given number of decimals.
std::string spread(std::vector<double> values, int decimals);
// Bytes of heap in use (malloc's own count).
std::size_t heapInUse();
// Bytes of the process's resident memory (/proc/self/statm).
std::size_t residentBytes();
// Minor page faults of the process so far (memory touched for the first time).
long minorFaults();
// Gives the allocator's free pages back to the system, so that a later resident size counts
// only what is really in use.
void returnFreeMemory();

}  // namespace plusitem::bench
