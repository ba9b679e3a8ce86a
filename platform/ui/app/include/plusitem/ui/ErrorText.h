#pragma once

#include <QString>

namespace plusitem::ui {

// The texts of the error box.
class ErrorText {
  public:
    // The message with a full stop added when it is not empty and its last character is coded
    // above '.' (0x2E), so that "Failed" gets one; a message ending as a sentence ends ("Done.",
    // "Failed!", "Why?", or the Chinese "。", "！", "？") keeps its ending alone.
    static QString withFullStop(const QString& message);

    // The application title, the error box's caption: the program's file name without its folder,
    // cut at its first full stop, with every character after the first in lower case.
    static QString applicationTitle(const QString& programPath);
};

}  // namespace plusitem::ui
