#pragma once

#include <cstddef>

namespace plusitem::firebird {

// A fixed-length text column (CHAR(n)) comes from the engine padded with blanks to n times the
// longest character of its character set, so a BIG_5 CHAR(1) "Y" arrives as "Y" and a blank.
// Without those extra blanks it is what a single-byte table gives: n characters, blanks included.
class FixedText {
  public:
    // The length of the value without the blanks past its declared number of characters; only
    // blanks are ever left out. length is the column's byte length as described, charSet the
    // character set in its sub-type.
    static std::size_t declaredLength(const char* data, std::size_t length, int charSet);
    // The length without any trailing blank (the Trim Char setting).
    static std::size_t trimmedLength(const char* data, std::size_t length);
};

}  // namespace plusitem::firebird
