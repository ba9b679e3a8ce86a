#pragma once

// Shared pieces of the benchmarks: item rows in bulk, a clock, medians, heap in use.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace plusitem::bench {

// SQL that fills PLUS_ITEM with count realistic items (Chinese names and remarks, accounts 4101
// to 4120, every tenth without remark or group) and ACC_KIND with the twenty accounts.
std::string itemRowsSql(int count);

double millisecondsSince(std::chrono::steady_clock::time_point start);
double median(std::vector<double> values);
// Bytes of heap in use (malloc's own count).
std::size_t heapInUse();

}  // namespace plusitem::bench
