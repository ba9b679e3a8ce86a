#pragma once

#include <QString>
#include <functional>

namespace plusitem::ui {

// What an edit box takes of an insertion, whether typed, committed by an input method or pasted:
// only characters that the field accepts and that code page 950 can encode (no control
// characters), and no more code page 950 bytes than the field holds, a Chinese character counting
// two. What would not fit is refused a whole character at a time, never cut inside one.
class InsertionFilter {
  public:
    using Accept = std::function<bool(char32_t)>;

    // 0: no limit.
    void setByteLimit(int bytes) { limit_ = bytes; }
    int byteLimit() const { return limit_; }
    // Null: every printable character.
    void setAccept(Accept accept) { accept_ = std::move(accept); }

    // The part of inserted that is taken when it replaces the selection
    // [selectionStart, selectionStart + selectionLength) of current: refused characters left out,
    // and nothing from the first character that would overrun the limit on.
    QString accepted(const QString& current, int selectionStart, int selectionLength,
                     const QString& inserted) const;

    // Code page 950 bytes of text; a character that code page 950 cannot encode counts two.
    static int byteLength(const QString& text);
    // The characters of a number: "+", "-", the digits, "E", "e" and the decimal separator.
    static Accept numberCharacters(char decimalSeparator);

  private:
    int limit_ = 0;
    Accept accept_;
};

}  // namespace plusitem::ui
