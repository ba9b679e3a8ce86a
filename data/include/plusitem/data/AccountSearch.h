#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
    // The account numbers whose name, as an item shows it (cut to nameBytes), holds text: letters
    // without regard to case, full-width forms as their ordinary ones. A name already looked up
    // (known, by account number) counts over the list's, and so does a number the list lacks.
    static std::vector<std::string> byName(const db::Field& accNo, const db::Field& accName,
                                           const std::map<std::string, std::string>& known,
                                           const std::string& text, std::size_t nameBytes);
};

}  // namespace plusitem::data
