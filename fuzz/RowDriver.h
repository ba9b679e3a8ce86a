#pragma once

// A driver library for the rows fuzz target: every query it runs answers with the columns and
// rows that plusitemRowsDecode made of the fuzzer's input.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plusitem/db/Value.h"

struct FuzzResult {
    std::vector<plusitem::db::ColumnInfo> columns;
    std::vector<std::vector<plusitem::db::Value>> rows;
};

// Decodes data into a result and makes it the answer of the next query; returns it.
extern "C" const FuzzResult* plusitemRowsDecode(const std::uint8_t* data, std::size_t size);
