#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plusitem::db {

// Character-aware handling of code page 950 (Big5) bytes. A lead byte 81h..FEh followed by a
// trail byte makes one double-byte character; the trail byte may look like an ASCII letter
// (40h..7Eh), so nothing here ever looks at a byte without knowing where its character starts.
class Cp950Bytes {
  public:
    // The byte length (1 or 2) of the character that starts at pos.
    static std::size_t charLength(std::string_view text, std::size_t pos);
    // The longest prefix of text that fits in maxBytes without splitting a character. A final
    // lead byte with nothing after it, half a character, is left out whatever the length.
    static std::string cut(const std::string& text, std::size_t maxBytes);
    // Whether text begins with prefix, character by character, letters of single-byte
    // characters compared without regard to case; double-byte characters must be identical.
    static bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);
    // Whether text holds needle starting at one of its characters, compared as above.
    static bool containsIgnoringCase(std::string_view text, std::string_view needle);
    // As the two above, and a full-width Latin letter, digit or sign (ＶＩＰ, ０１２, the
    // double-byte forms of U+FF01..U+FF5E) compared as its ordinary single-byte form.
    static bool startsWithIgnoringCaseAndWidth(std::string_view text, std::string_view prefix);
    static bool containsIgnoringCaseAndWidth(std::string_view text, std::string_view needle);
};

}  // namespace plusitem::db
