/*
 * Decides how much of an insertion a field takes. Text is measured in code page 950 bytes, and
 * only printable, accepted characters that have a code page 950 form are kept. Taking stops at the
 * first character that would pass the byte limit. A limit of 0 means no limit, and an empty accept
 * function lets every printable character through.
 */
#include "plusitem/ui/InsertionFilter.h"

#include "plusitem/ui/Cp950Text.h"

namespace plusitem::ui {

namespace {

// The length in UTF-16 units of the character that starts at i, with a variation selector that
// follows it (code page 950 shows some of its codes so).
int charUnits(const QString& s, int i) {
    int units = (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
    // The selector is counted with the character before it, so the pair is measured and taken
    // together.
    if (i + units < s.size() && s[i + units].unicode() == 0xFE00) {
        ++units;
    }
    return units;
}

char32_t codePoint(const QString& s, int i) {
    return s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()
               ? QChar::surrogateToUcs4(s[i], s[i + 1])
               : s[i].unicode();
}

bool printable(char32_t c) {
    // Control characters are dropped: those below 0x20, DEL, and 0x80 to 0x9F.
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0);
}

}  // namespace

int InsertionFilter::byteLength(const QString& text) {
    // The whole text is converted first; failing that, each character counts its own bytes, and
    // one without a form counts 2.
    if (const auto whole = Cp950Text::byteLength(text)) {
        return *whole;
    }
    int bytes = 0;
    for (int i = 0; i < text.size();) {
        const int units = charUnits(text, i);
        bytes += Cp950Text::byteLength(text.mid(i, units)).value_or(2);
        i += units;
    }
    return bytes;
}

InsertionFilter::Accept InsertionFilter::numberCharacters(char decimalSeparator) {
    // The cast through unsigned char keeps a separator byte above 0x7F from turning negative.
    const auto separator = static_cast<char32_t>(static_cast<unsigned char>(decimalSeparator));
    return [separator](char32_t c) {
        return (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == U'E' || c == U'e' ||
               c == separator;
    };
}

QString InsertionFilter::accepted(const QString& current, int selectionStart, int selectionLength,
                                  const QString& inserted) const {
    int used = 0;
    if (limit_ > 0) {
        QString rest = current;
        // The selected text is replaced, so its bytes don't count: "abcd" with "cd" selected has 2
        // bytes used.
        rest.remove(selectionStart, selectionLength);
        used = byteLength(rest);
    }
    QString taken;
    for (int i = 0; i < inserted.size();) {
        const int units = charUnits(inserted, i);
        const QString one = inserted.mid(i, units);
        const char32_t c = codePoint(inserted, i);
        i += units;
        if (!printable(c) || (accept_ && !accept_(c))) {
            continue;
        }
        const auto bytes = Cp950Text::byteLength(one);
        if (!bytes) {
            continue;  // no code page 950 form
        }
        if (limit_ > 0 && used + *bytes > limit_) {
            // Taking stops at the first character that overflows, so later, shorter ones are not
            // taken: with 1 byte left, a two-byte character ends the insertion.
            break;
        }
        used += *bytes;
        taken += one;
    }
    return taken;
}

}  // namespace plusitem::ui
