/*
 * Computes the byte length of CHAR values whose blank padding is sized for the widest character of
 * a multi-byte character set. declaredLength looks up the widest character of the set, walks
 * length/widest characters using that set's lead-byte rules, and then removes only the trailing
 * blanks that lie past the end of those characters. trimmedLength removes every trailing blank.
 */
#include "FixedText.h"

namespace plusitem::firebird {

namespace {

// Firebird's character set numbers that take more than one byte a character.
enum CharSet {
    UnicodeFss = 3,
    Utf8 = 4,
    Sjis0208 = 5,
    Eucj0208 = 6,
    Ksc5601 = 44,
    Big5 = 56,
    Gb2312 = 57,
    Gbk = 67,
    Cp943c = 68,
    Gb18030 = 69,
};

// Single-byte and unknown character sets give 1, which sends declaredLength straight back with the
// length unchanged.
int maxBytesPerChar(int charSet) {
    switch (charSet) {
        case UnicodeFss:
            return 3;
        case Utf8:
        case Gb18030:
            return 4;
        case Sjis0208:
        case Eucj0208:
        case Ksc5601:
        case Big5:
        case Gb2312:
        case Gbk:
        case Cp943c:
            return 2;
        default:
            return 1;
    }
}

// The byte length of the character at data[0], at most left.
std::size_t charLength(const unsigned char* data, std::size_t left, int charSet) {
    const unsigned char c = data[0];
    std::size_t n = 1;
    switch (charSet) {
        case UnicodeFss:
        case Utf8:
            // A lead byte below 0xC0 (ASCII, or a stray continuation byte) counts as one byte, so
            // the walk always moves forward.
            n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            break;
        case Sjis0208:
        case Cp943c:
            n = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
            break;
        case Eucj0208:
            n = c == 0x8F ? 3 : (c == 0x8E || c >= 0xA1) ? 2 : 1;
            break;
        case Gb18030:
            // GB18030 uses its four-byte form when the second byte is an ASCII digit; the left > 1
            // check keeps the read inside the buffer.
            n = c < 0x81 ? 1 : (left > 1 && data[1] >= 0x30 && data[1] <= 0x39) ? 4 : 2;
            break;
        default:
            n = c >= 0x81 ? 2 : 1;
            break;
    }
    // Clamped so that end never passes the buffer even when the last character is cut short.
    return n < left ? n : left;
}

}  // namespace

std::size_t FixedText::declaredLength(const char* data, std::size_t length, int charSet) {
    // Only the low byte of the sub-type carries the character set number.
    const int widest = maxBytesPerChar(charSet & 0xFF);
    if (widest == 1) {
        return length;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    // For example, BIG_5 CHAR(1) holding "Y" has length 2 and widest 2, so declared is 1; 'Y' is
    // below 0x81, so end is 1 and the blank at byte 1 is dropped, which makes kept 1.
    const std::size_t declared = length / static_cast<std::size_t>(widest);
    std::size_t end = 0;
    for (std::size_t chars = 0; chars < declared && end < length; ++chars) {
        end += charLength(bytes + end, length - end, charSet & 0xFF);
    }
    std::size_t kept = length;
    // Blanks inside the declared characters are kept, because the loop stops at end.
    while (kept > end && data[kept - 1] == ' ') {
        --kept;
    }
    return kept;
}

std::size_t FixedText::trimmedLength(const char* data, std::size_t length) {
    while (length > 0 && data[length - 1] == ' ') {
        --length;
    }
    return length;
}

}  // namespace plusitem::firebird
