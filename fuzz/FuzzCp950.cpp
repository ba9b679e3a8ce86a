// Code page 950 text from anywhere (the database, a configuration file, the keyboard): the byte
// cut, stepping character by character, the case-folded prefix match of the account search, the
// conversion to and from Unicode at the widgets and what an edit box takes of an insertion.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plusitem/db/Cp950Bytes.h"
#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/InsertionFilter.h"

using plusitem::db::Cp950Bytes;

namespace {

void require(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Where the characters of text start, stepping with charLength: every step is 1 or 2 bytes and
// the last one ends exactly at the end.
std::string boundaries(const std::string& text) {
    std::string starts(text.size() + 1, '\0');
    std::size_t pos = 0;
    while (pos < text.size()) {
        starts[pos] = 1;
        const std::size_t n = Cp950Bytes::charLength(text, pos);
        require(n == 1 || n == 2);
        pos += n;
    }
    require(pos == text.size());
    starts[pos] = 1;
    return starts;
}

std::string flipAsciiCase(const std::string& text, const std::string& starts) {
    std::string flipped = text;
    for (std::size_t i = 0; i < flipped.size(); ++i) {
        const bool single = starts[i] && (i + 1 >= flipped.size() || starts[i + 1]);
        char& c = flipped[i];
        if (single && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (single && c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return flipped;
}

bool wholeCharacters(const QString& s) {
    for (int i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate()) {
            if (i + 1 >= s.size() || !s[i + 1].isLowSurrogate()) {
                return false;
            }
            ++i;
        } else if (s[i].isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// Every valid two-byte code, user-defined ones included, is one character on the screen and
// comes back exactly. All of them go through the conversions as one text, each code on a line of
// its own (a line feed is never part of a pair), once per process: a conversion per code cost
// the target most of its time.
void everyTwoByteCode() {
    const auto isTrail = [](int c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE); };
    std::string all;
    int codes = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (isTrail(trail)) {
                all += static_cast<char>(lead);
                all += static_cast<char>(trail);
                all += '\n';
                ++codes;
            }
        }
    }
    const QString shown = plusitem::ui::Cp950Text::toUnicode(all);
    const QStringList lines = shown.split(QLatin1Char('\n'));
    require(lines.size() == codes + 1 && lines.last().isEmpty());
    for (qsizetype i = 0; i < codes; ++i) {
        const QList<uint> chars = lines[i].toUcs4();
        require(chars.size() == 1 || (chars.size() == 2 && chars[1] == 0xFE00));
    }
    require(plusitem::ui::Cp950Text::fromUnicode(shown) == all);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    everyTwoByteCode();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t limit = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string starts = boundaries(text);

    // The cut is the longest prefix of whole characters within the limit; a final lead byte with
    // nothing after it is half a character and never kept.
    const std::string cut = Cp950Bytes::cut(text, limit);
    const auto isLead = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x81 && b <= 0xFE;
    };
    const bool endsHalf = !text.empty() && starts[text.size() - 1] == 1 && isLead(text.back());
    require(cut.size() <= limit);
    require(text.compare(0, cut.size(), cut) == 0);
    require(starts[cut.size()] == 1);
    require(!(endsHalf && cut.size() == text.size()));
    if (cut.size() < text.size()) {
        const bool halfAtEnd = endsHalf && cut.size() + 1 == text.size();
        require(cut.size() + Cp950Bytes::charLength(text, cut.size()) > limit || halfAtEnd);
    }

    // A text begins with each of its cuts, whatever the case of its single-byte letters.
    require(Cp950Bytes::startsWithIgnoringCase(text, cut));
    require(Cp950Bytes::startsWithIgnoringCase(text, flipAsciiCase(cut, boundaries(cut))));
    require(Cp950Bytes::startsWithIgnoringCase(text, ""));
    if (!cut.empty() && cut.size() < text.size()) {
        require(!Cp950Bytes::startsWithIgnoringCase(cut, text));
    }

    // At the widgets: every byte sequence converts, and comes back byte for byte, whatever it
    // holds (user-defined characters, pairs no table knows, stray bytes).
    const QString shown = plusitem::ui::Cp950Text::toUnicode(text);
    require(wholeCharacters(shown));
    require(!shown.contains(QChar(0xFFFD)));
    const auto back = plusitem::ui::Cp950Text::fromUnicode(shown);
    require(back.has_value() && *back == text);
    require(plusitem::ui::Cp950Text::byteLength(shown) == static_cast<int>(text.size()));
    const QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (const auto bytes = plusitem::ui::Cp950Text::fromUnicode(typed)) {
        require(plusitem::ui::Cp950Text::toUnicode(*bytes) == typed);
        require(plusitem::ui::Cp950Text::byteLength(typed) == static_cast<int>(bytes->size()));
    }

    // An edit box with a byte limit takes whole characters only, never past the limit.
    plusitem::ui::InsertionFilter filter;
    filter.setByteLimit(static_cast<int>(limit % 64));
    const QString current = shown.left(static_cast<qsizetype>(limit % 7));
    const QString taken = filter.accepted(current, 0, 0, typed);
    require(wholeCharacters(taken));
    // What it takes is what was inserted less refused characters, in the same order.
    qsizetype from = 0;
    for (QChar c : taken) {
        from = typed.indexOf(c, from);
        require(from >= 0);
        ++from;
    }
    if (filter.byteLimit() > 0) {
        require(plusitem::ui::InsertionFilter::byteLength(current + taken) <= filter.byteLimit() ||
                taken.isEmpty());
    }
    return 0;
}
