#include "plusitem/ui/Cp950Text.h"

#include <iconv.h>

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

}  // namespace

QString Cp950Text::toUnicode(const std::string& bytes) {
    Iconv cd("UTF-16LE", "CP950");
    if (!cd.ok()) {
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    QString result;
    std::string in = bytes;
    char* src = in.data();
    size_t left = in.size();
    std::u16string buffer(in.size() + 4, u'\0');
    while (left > 0) {
        char* dst = reinterpret_cast<char*>(buffer.data());
        size_t room = buffer.size() * 2;
        const size_t rc = iconv(cd.get(), &src, &left, &dst, &room);
        const auto produced = (buffer.size() * 2 - room) / 2;
        result.append(QString::fromUtf16(buffer.data(), static_cast<qsizetype>(produced)));
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                continue;
            }
            // An invalid or cut-off byte sequence: show one replacement and go on after it.
            result.append(QChar(0xFFFD));
            ++src;
            --left;
        }
    }
    return result;
}

std::optional<std::string> Cp950Text::fromUnicode(const QString& text) {
    Iconv cd("CP950", "UTF-16LE");
    if (!cd.ok()) {
        return std::nullopt;
    }
    std::u16string in(reinterpret_cast<const char16_t*>(text.utf16()),
                      static_cast<size_t>(text.size()));
    char* src = reinterpret_cast<char*>(in.data());
    size_t left = in.size() * 2;
    std::string out(in.size() * 2 + 4, '\0');
    char* dst = out.data();
    size_t room = out.size();
    if (iconv(cd.get(), &src, &left, &dst, &room) == static_cast<size_t>(-1)) {
        return std::nullopt;
    }
    out.resize(out.size() - room);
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
