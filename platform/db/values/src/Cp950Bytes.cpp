#include "plusitem/db/Cp950Bytes.h"

namespace plusitem::db {

namespace {

bool isLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

char foldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The full-width forms of code page 950, by lead byte A1h..A3h and trail byte: the ASCII
// character each stands for (U+FF01..U+FF5E less the six Big5 has no form of).
struct FullWidthForm {
    unsigned char lead;
    unsigned char trail;
    char ascii;
};
constexpr FullWidthForm kFullWidth[] = {
    {0xA1, 0x41, ','}, {0xA1, 0x44, '.'}, {0xA1, 0x46, ';'},  {0xA1, 0x47, ':'}, {0xA1, 0x48, '?'},
    {0xA1, 0x49, '!'}, {0xA1, 0x55, '|'}, {0xA1, 0x5D, '('},  {0xA1, 0x5E, ')'}, {0xA1, 0x61, '{'},
    {0xA1, 0x62, '}'}, {0xA1, 0xAD, '#'}, {0xA1, 0xAE, '&'},  {0xA1, 0xAF, '*'}, {0xA1, 0xC4, '_'},
    {0xA1, 0xCF, '+'}, {0xA1, 0xD0, '-'}, {0xA1, 0xD5, '<'},  {0xA1, 0xD6, '>'}, {0xA1, 0xD7, '='},
    {0xA1, 0xE3, '~'}, {0xA1, 0xFE, '/'}, {0xA2, 0x40, '\\'}, {0xA2, 0x43, '$'}, {0xA2, 0x48, '%'},
    {0xA2, 0x49, '@'},
};

class FullWidthTable {
  public:
    constexpr FullWidthTable() {
        for (const FullWidthForm& f : kFullWidth) {
            set(f.lead, f.trail, f.ascii);
        }
        // The digits and letters run in order: 0-9 from A2AFh, A-Z from A2CFh, a-v from A2E9h,
        // w-z from A340h.
        for (int i = 0; i < 10; ++i) {
            set(0xA2, static_cast<unsigned char>(0xAF + i), static_cast<char>('0' + i));
        }
        for (int i = 0; i < 26; ++i) {
            set(0xA2, static_cast<unsigned char>(0xCF + i), static_cast<char>('A' + i));
        }
        for (int i = 0; i < 22; ++i) {
            set(0xA2, static_cast<unsigned char>(0xE9 + i), static_cast<char>('a' + i));
        }
        for (int i = 0; i < 4; ++i) {
            set(0xA3, static_cast<unsigned char>(0x40 + i), static_cast<char>('w' + i));
        }
    }
    constexpr char at(unsigned char lead, unsigned char trail) const {
        return (lead < 0xA1 || lead > 0xA3) ? '\0' : ascii_[(lead - 0xA1) * 256 + trail];
    }

  private:
    constexpr void set(unsigned char lead, unsigned char trail, char ascii) {
        ascii_[(lead - 0xA1) * 256 + trail] = ascii;
    }
    char ascii_[3 * 256] = {};
};

// A constant, built by the compiler.
constexpr FullWidthTable kFullWidthTable;

// One character of text at pos as the width-blind comparison sees it: a single byte folded to
// upper case, a full-width form as that byte, any other double-byte character as its two bytes
// (above every byte value); its length in bytes goes to length.
unsigned foldedAt(std::string_view text, std::size_t pos, std::size_t& length) {
    length = Cp950Bytes::charLength(text, pos);
    if (length == 1) {
        return static_cast<unsigned char>(foldAscii(text[pos]));
    }
    const auto lead = static_cast<unsigned char>(text[pos]);
    const auto trail = static_cast<unsigned char>(text[pos + 1]);
    if (const char ascii = kFullWidthTable.at(lead, trail); ascii != '\0') {
        return static_cast<unsigned char>(foldAscii(ascii));
    }
    return 0x10000u | (static_cast<unsigned>(lead) << 8) | trail;
}

}  // namespace

std::size_t Cp950Bytes::charLength(std::string_view text, std::size_t pos) {
    if (pos + 1 < text.size() && isLeadByte(static_cast<unsigned char>(text[pos]))) {
        return 2;
    }
    return 1;
}

std::string Cp950Bytes::cut(const std::string& text, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t length = charLength(text, end);
        // A lead byte with nothing after it is half a character, which the database refuses;
        // kept, it would block every later write of the record set.
        if (end + length > maxBytes ||
            (length == 1 && isLeadByte(static_cast<unsigned char>(text[end])))) {
            break;
        }
        end += length;
    }
    return end == text.size() ? text : text.substr(0, end);
}

bool Cp950Bytes::startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    std::size_t t = 0;
    std::size_t p = 0;
    while (p < prefix.size()) {
        if (t >= text.size()) {
            return false;
        }
        const std::size_t pl = charLength(prefix, p);
        const std::size_t tl = charLength(text, t);
        if (pl != tl) {
            return false;
        }
        if (pl == 1) {
            if (foldAscii(prefix[p]) != foldAscii(text[t])) {
                return false;
            }
        } else if (prefix.substr(p, 2) != text.substr(t, 2)) {
            return false;
        }
        p += pl;
        t += tl;
    }
    return true;
}

bool Cp950Bytes::containsIgnoringCase(std::string_view text, std::string_view needle) {
    if (needle.empty()) {
        return true;
    }
    // Most characters fail on their first byte (a lead byte never equals a letter folded).
    const char first = foldAscii(needle[0]);
    for (std::size_t t = 0; t + needle.size() <= text.size(); t += charLength(text, t)) {
        if (foldAscii(text[t]) == first && startsWithIgnoringCase(text.substr(t), needle)) {
            return true;
        }
    }
    return false;
}

bool Cp950Bytes::startsWithIgnoringCaseAndWidth(std::string_view text, std::string_view prefix) {
    std::size_t t = 0;
    std::size_t p = 0;
    while (p < prefix.size()) {
        if (t >= text.size()) {
            return false;
        }
        std::size_t pl = 0;
        std::size_t tl = 0;
        if (foldedAt(prefix, p, pl) != foldedAt(text, t, tl)) {
            return false;
        }
        p += pl;
        t += tl;
    }
    return true;
}

bool Cp950Bytes::containsIgnoringCaseAndWidth(std::string_view text, std::string_view needle) {
    if (needle.empty()) {
        return true;
    }
    std::size_t length = 0;
    const unsigned first = foldedAt(needle, 0, length);
    for (std::size_t t = 0; t < text.size(); t += length) {
        if (foldedAt(text, t, length) == first &&
            startsWithIgnoringCaseAndWidth(text.substr(t), needle)) {
            return true;
        }
    }
    return false;
}

}  // namespace plusitem::db
