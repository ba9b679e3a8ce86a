#pragma once

#include <optional>
#include <string>

#include "plusitem/db/Field.h"

namespace plusitem::data {

// Searches the account list by account number, record by record in list order. Texts are code
// page 950: compared character by character, so the trail byte of a Chinese character never
// matches a letter.
class AccountSearch {
  public:
    // The first record whose accNo field begins with text, letters of single-byte characters
    // compared without regard to case.
    static std::optional<int> byPrefix(const db::Field& accNo, const std::string& text);
    // The first record whose accNo field equals value exactly.
    static std::optional<int> exact(const db::Field& accNo, const std::string& value);
};

}  // namespace plusitem::data
