#include "plusitem/db/Cp950Bytes.h"

namespace plusitem::db {

namespace {

bool isLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

char foldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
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

}  // namespace plusitem::db
