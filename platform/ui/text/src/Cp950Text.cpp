#include "plusitem/ui/Cp950Text.h"

#include <iconv.h>

#include <array>
#include <cerrno>

namespace plusitem::ui {

namespace {

// One iconv conversion descriptor for the length of one call.
class Iconv {
  public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) {
            iconv_close(cd_);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

  private:
    iconv_t cd_;
};

bool isLead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

bool isTrail(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE);
}

// Trail bytes are numbered 0..156: 40h..7Eh, then A1h..FEh.
constexpr int trailIndex(unsigned char c) {
    return c <= 0x7E ? c - 0x40 : c - 0xA1 + 63;
}

unsigned char trailByte(int index) {
    return static_cast<unsigned char>(index < 63 ? 0x40 + index : 0xA1 + index - 63);
}

constexpr int trailsPerLead = 157;

// One user-defined area: lead bytes first..last with every trail byte, except that the first lead
// byte may start at a later trail byte; its codes follow one another from base.
struct UserArea {
    unsigned char firstLead;
    unsigned char lastLead;
    int firstTrailIndex;
    char16_t base;
    char16_t last;
};

constexpr std::array<UserArea, 4> userAreas{{
    {0xFA, 0xFE, 0, 0xE000, 0xE310},
    {0x8E, 0xA0, 0, 0xE311, 0xEEB7},
    {0x81, 0x8D, 0, 0xEEB8, 0xF6B0},
    {0xC6, 0xC8, trailIndex(0xA1), 0xF6B1, 0xF848},
}};

// The Private Use Area code of a user-defined byte pair, or 0.
char16_t userCode(unsigned char lead, unsigned char trail) {
    for (const UserArea& a : userAreas) {
        if (lead < a.firstLead || lead > a.lastLead) {
            continue;
        }
        const int offset = (lead - a.firstLead) * trailsPerLead + trailIndex(trail);
        if (offset < a.firstTrailIndex) {
            return 0;
        }
        return static_cast<char16_t>(a.base + offset - a.firstTrailIndex);
    }
    return 0;
}

// The byte pair of a Private Use Area code, or false when it is none of ours.
bool userBytes(char16_t code, std::string& out) {
    for (const UserArea& a : userAreas) {
        if (code < a.base || code > a.last) {
            continue;
        }
        const int offset = code - a.base + a.firstTrailIndex;
        out += static_cast<char>(a.firstLead + offset / trailsPerLead);
        out += static_cast<char>(trailByte(offset % trailsPerLead));
        return true;
    }
    return false;
}

// Ten codes are second forms of a character that has a code of its own (the Suzhou numerals ten
// and thirty, box-drawing lines): they show as that character followed by a variation selector,
// so that they come back as the code they were, not as the other one.
constexpr char16_t variantMark = 0xFE00;

struct Variant {
    unsigned code;
    char16_t character;
};

constexpr std::array<Variant, 10> variants{{
    {0xA2CC, 0x5341},
    {0xA2CE, 0x5345},
    {0xF9E9, 0x255E},
    {0xF9EA, 0x256A},
    {0xF9EB, 0x2561},
    {0xF9F9, 0x2550},
    {0xF9FA, 0x256D},
    {0xF9FB, 0x256E},
    {0xF9FC, 0x2570},
    {0xF9FD, 0x256F},
}};

char16_t variantCharacter(unsigned code) {
    for (const Variant& v : variants) {
        if (v.code == code) {
            return v.character;
        }
    }
    return 0;
}

unsigned variantCode(char16_t character) {
    for (const Variant& v : variants) {
        if (v.character == character) {
            return v.code;
        }
    }
    return 0;
}

// Plane 15's private area stands for bytes that have no Unicode form: U+F0000 plus the byte, or
// plus the code of a byte pair.
constexpr char32_t escapeBase = 0xF0000;

void appendEscape(QString& out, unsigned code) {
    const char32_t c = escapeBase + code;
    out.append(QChar(QChar::highSurrogate(c)));
    out.append(QChar(QChar::lowSurrogate(c)));
}

// Decodes text whose user-defined pairs are already taken out; what iconv refuses is escaped.
void appendDecoded(Iconv& cd, const char* data, std::size_t size, QString& out) {
    if (size == 0) {
        return;
    }
    char* src = const_cast<char*>(data);
    std::size_t left = size;
    std::u16string buffer(size + 4, u'\0');
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    while (left > 0) {
        char* dst = reinterpret_cast<char*>(buffer.data());
        std::size_t room = buffer.size() * 2;
        const std::size_t rc = iconv(cd.get(), &src, &left, &dst, &room);
        const auto produced = (buffer.size() * 2 - room) / 2;
        out.append(QString::fromUtf16(buffer.data(), static_cast<qsizetype>(produced)));
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) {
            continue;
        }
        const auto b0 = static_cast<unsigned char>(src[0]);
        const bool pair = left >= 2 && isLead(b0) && isTrail(static_cast<unsigned char>(src[1]));
        if (pair) {
            appendEscape(out, (b0 << 8) | static_cast<unsigned char>(src[1]));
        } else {
            appendEscape(out, b0);
        }
        const std::size_t step = pair ? 2 : 1;
        src += step;
        left -= step;
    }
}

// Whether iconv knows the byte pair (so an escape must never stand for it).
bool pairDecodes(Iconv& cd, unsigned code) {
    char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    char16_t out[4];
    char* src = in;
    std::size_t left = 2;
    char* dst = reinterpret_cast<char*>(out);
    std::size_t room = sizeof out;
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    return iconv(cd.get(), &src, &left, &dst, &room) != static_cast<std::size_t>(-1) && left == 0;
}

}  // namespace

QString Cp950Text::toUnicode(const std::string& bytes) {
    Iconv cd("UTF-16LE", "CP950");
    if (!cd.ok()) {
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    QString result;
    result.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t runStart = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (!isLead(b) || i + 1 >= bytes.size()) {
            ++i;
            continue;
        }
        const auto t = static_cast<unsigned char>(bytes[i + 1]);
        const char16_t user = isTrail(t) ? userCode(b, t) : 0;
        const char16_t variant = isTrail(t) ? variantCharacter((b << 8) | t) : 0;
        if (user != 0 || variant != 0) {
            appendDecoded(cd, bytes.data() + runStart, i - runStart, result);
            if (user != 0) {
                result.append(QChar(user));
            } else {
                result.append(QChar(variant));
                result.append(QChar(variantMark));
            }
            runStart = i + 2;
        }
        i += isTrail(t) ? 2 : 1;
    }
    appendDecoded(cd, bytes.data() + runStart, bytes.size() - runStart, result);
    return result;
}

std::optional<std::string> Cp950Text::fromUnicode(const QString& text) {
    Iconv cd("CP950", "UTF-16LE");
    Iconv back("UTF-16LE", "CP950");
    if (!cd.ok() || !back.ok()) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()) * 2);
    // A lone lead byte that stands for itself must not be followed by a byte that would make a
    // pair of it.
    bool loneLeadBefore = false;
    const auto append = [&](const std::string& bytes, bool loneLead = false) {
        if (loneLeadBefore && !bytes.empty() && isTrail(static_cast<unsigned char>(bytes[0]))) {
            return false;
        }
        out += bytes;
        loneLeadBefore = loneLead;
        return true;
    };
    // Ordinary characters go through iconv a run at a time.
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        if (end == runStart) {
            return true;
        }
        std::u16string in(reinterpret_cast<const char16_t*>(text.utf16()) + runStart,
                          static_cast<std::size_t>(end - runStart));
        char* src = reinterpret_cast<char*>(in.data());
        std::size_t left = in.size() * 2;
        std::string run(in.size() * 2 + 4, '\0');
        char* dst = run.data();
        std::size_t room = run.size();
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd.get(), &src, &left, &dst, &room) == static_cast<std::size_t>(-1)) {
            return false;
        }
        run.resize(run.size() - room);
        return append(run);
    };
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        std::string special;
        qsizetype units = 1;
        bool loneLead = false;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            units = 2;
            const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]) - escapeBase;
            const auto lead = static_cast<unsigned char>(code >> 8);
            const auto trail = static_cast<unsigned char>(code & 0xFF);
            if (code >= 0x80 && code <= 0xFF) {
                special = std::string(1, static_cast<char>(code));
                loneLead = isLead(static_cast<unsigned char>(code));
            } else if (code <= 0xFFFF && isLead(lead) && isTrail(trail) &&
                       userCode(lead, trail) == 0 && !pairDecodes(back, code)) {
                special = {static_cast<char>(lead), static_cast<char>(trail)};
            } else {
                return std::nullopt;  // no character of code page 950, nor an escape of ours
            }
        } else if (i + 1 < text.size() && text[i + 1] == variantMark) {
            units = 2;
            const unsigned code = variantCode(c.unicode());
            if (code == 0) {
                return std::nullopt;
            }
            special = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        } else if (!userBytes(c.unicode(), special)) {
            ++i;  // an ordinary character, converted with its run
            continue;
        }
        if (!flush(i) || !append(special, loneLead)) {
            return std::nullopt;
        }
        i += units;
        runStart = i;
    }
    if (!flush(text.size())) {
        return std::nullopt;
    }
    return out;
}

std::optional<int> Cp950Text::byteLength(const QString& text) {
    const auto bytes = fromUnicode(text);
    if (!bytes) {
        return std::nullopt;
    }
    return static_cast<int>(bytes->size());
}

}  // namespace plusitem::ui
