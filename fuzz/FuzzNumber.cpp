// The number text of the discount rate: what the field reads from text, what it shows, and what
// its edit box takes of an insertion. Every text is either refused or read as the number it
// writes, checked against the C library's own reading in the "C" locale.

#include <QString>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plusitem/db/FloatText.h"
#include "plusitem/ui/InsertionFilter.h"

using plusitem::db::FloatText;

namespace {

void require(bool ok) {
    if (!ok) {
        std::abort();
    }
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// The grammar, written out once more: blanks, sign, digits with at most one separator (at least
// one digit), an optional exponent, blanks. The number in the C library's spelling, or empty.
std::string plainNumber(const std::string& text, char separator) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    std::string plain;
    std::size_t i = b;
    if (i < e && (text[i] == '+' || text[i] == '-'))
        plain += text[i++];
    int digits = 0;
    while (i < e && digit(text[i])) plain += text[i++], ++digits;
    if (i < e && text[i] == separator) {
        plain += '.';
        ++i;
        while (i < e && digit(text[i])) plain += text[i++], ++digits;
    }
    if (digits == 0)
        return {};
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        int exponentDigits = 0;
        while (i < e && digit(text[i])) plain += text[i++], ++exponentDigits;
        if (exponentDigits == 0)
            return {};
    }
    return i == e ? plain : std::string();
}

bool sameNumber(double a, double b) {
    return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const char separator = (data[0] & 1) ? ',' : '.';
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const auto parsed = FloatText::parse(text, separator);
    const std::string plain = plainNumber(text, separator);
    if (plain.empty() || text.find('\0') != std::string::npos) {
        require(!parsed);
    } else {
        errno = 0;
        const double expected = std::strtod(plain.c_str(), nullptr);
        if (errno == ERANGE && std::isinf(expected)) {
            require(!parsed);  // beyond a double: refused, never infinity
        } else if (parsed) {
            // Underflow reads as the nearest double the C library gives, also zero.
            require(sameNumber(*parsed, expected) || (errno == ERANGE && *parsed == expected));
        } else {
            require(errno == ERANGE);  // only an underflow may be refused besides
        }
    }

    // What it shows reads back as the same 15 digits.
    if (parsed && std::isfinite(*parsed)) {
        const std::string shown = FloatText::format(*parsed, separator);
        const auto again = FloatText::parse(shown, separator);
        require(again.has_value());
        require(FloatText::format(*again, separator) == shown);
    }

    // The edit box of the number takes only the characters of a number.
    plusitem::ui::InsertionFilter filter;
    filter.setAccept(plusitem::ui::InsertionFilter::numberCharacters(separator));
    filter.setByteLimit(static_cast<int>(data[0] >> 1) % 32);
    const QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QString taken = filter.accepted(QString(), 0, 0, typed);
    for (QChar c : taken) {
        require((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'e' || c == u'E' ||
                c == QChar::fromLatin1(separator));
    }
    if (filter.byteLimit() > 0) {
        require(taken.size() <= filter.byteLimit());
    }
    return 0;
}
