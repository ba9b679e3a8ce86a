#pragma once

#include <QString>
#include <optional>
#include <string>

namespace plusitem::ui {

// Conversion between the record set's code page 950 bytes and the widgets' Unicode. This is the
// only place where texts change encoding.
//
// Big5's user-defined areas (lead bytes 81h..A0h and FAh..FEh, and C6A1h..C8FEh) map to the
// Private Use Area exactly as Windows code page 950 maps them, so shops' own characters show as
// the font's private glyph (or a box), and come back byte for byte when edited, typed or pasted.
// Whatever else has no Unicode form (a byte pair no table knows, a stray byte, a lead byte cut off
// at the end) becomes a code point of plane 15's private area that stands for exactly those bytes,
// U+F0000 plus the pair's code or the byte, so an edit elsewhere in the text never loses them:
// every byte sequence comes back from the widgets exactly as it went in.
class Cp950Text {
  public:
    static QString toUnicode(const std::string& bytes);
    // nullopt when some character has no code page 950 form.
    static std::optional<std::string> fromUnicode(const QString& text);
    // How many bytes the text takes in code page 950; nullopt when it cannot be encoded.
    static std::optional<int> byteLength(const QString& text);
};

}  // namespace plusitem::ui
