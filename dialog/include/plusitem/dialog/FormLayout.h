#pragma once

#include <QRect>
#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plusitem::dialog {

// The dialog's layout as the user left it, remembered per user between dialogs: the window's
// place and outer size (as it is when neither maximised, minimised nor rolled up) and the grid's
// column widths by field name. Kept in an INI file of its own:
//
//   [FormPlusItem]
//   Left=120
//   Top=80
//   Width=785
//   Height=486
//   [wwDBGrid1]
//   ITEM_ID=64
//
// A value that is missing or not a whole number in its range counts as not remembered, and the
// dialog keeps its own for it; the window's four values count only together. Belongs to the
// dialog's thread.
struct FormLayout {
    std::optional<QRect> window;
    std::vector<std::pair<QString, int>> columnWidths;

    // Widths outside this range are not remembered.
    static constexpr int minColumnWidth = 4;
    static constexpr int maxColumnWidth = 4000;
    // Nor sizes and places beyond this.
    static constexpr int maxExtent = 32767;

    // An absent or unreadable file gives an empty layout.
    static FormLayout read(const std::string& path);
    static FormLayout parse(const std::string& text);
    std::string text() const;
    // Written whole and atomically; throws what AtomicFile throws.
    void write(const std::string& path) const;
};

}  // namespace plusitem::dialog
