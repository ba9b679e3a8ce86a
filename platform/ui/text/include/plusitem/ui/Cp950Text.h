#pragma once

#include <QString>
#include <optional>
#include <string>

namespace plusitem::ui {

// Conversion between the record set's code page 950 bytes and the widgets' Unicode, through
// glibc's iconv. This is the only place where texts change encoding.
class Cp950Text {
public:
    // Bytes that are no valid code page 950 are shown as U+FFFD.
    static QString toUnicode(const std::string& bytes);
    // nullopt when some character has no code page 950 form.
    static std::optional<std::string> fromUnicode(const QString& text);
    // How many bytes the text takes in code page 950; nullopt when it cannot be encoded.
    static std::optional<int> byteLength(const QString& text);
};

}  // namespace plusitem::ui
