/*
 * Turns the remembered layout into INI text and back. Both read and parse go through fromIni,
 * which keeps only values that pass number. text writes the window section only when all four
 * values are set, and the column widths in their stored order. write hands that whole text to
 * AtomicFile, so a file is replaced in one step.
 */
#include "plusitem/dialog/FormLayout.h"

#include <charconv>

#include "plusitem/db/AtomicFile.h"
#include "plusitem/db/IniFile.h"

namespace plusitem::dialog {

namespace {

const char* const WindowSection = "FormPlusItem";
const char* const GridSection = "wwDBGrid1";

// A whole number and nothing else (blanks around it aside), within [low, high].
std::optional<int> number(const std::string& text, int low, int high) {
    const std::string t = db::trimmed(text);
    int value = 0;
    // from_chars takes an optional minus and digits only, and trimming removes the blanks. " 120 "
    // gives 120, while "+5", "12px" and a Left of 40000 give nothing.
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || error != std::errc() || end != t.data() + t.size() || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
}

FormLayout fromIni(const db::IniFile& ini) {
    FormLayout layout;
    const int far = FormLayout::maxExtent;
    const auto left = number(ini.value(WindowSection, "Left"), -far, far);
    const auto top = number(ini.value(WindowSection, "Top"), -far, far);
    const auto width = number(ini.value(WindowSection, "Width"), 1, far);
    const auto height = number(ini.value(WindowSection, "Height"), 1, far);
    // The four values count only together: a Width of 0, below its low bound of 1, drops the whole
    // window, and the dialog keeps its own place and size.
    if (left && top && width && height) {
        layout.window = QRect(*left, *top, *width, *height);
    }
    for (const auto& [key, value] : ini.section(GridSection)) {
        const auto w = number(value, FormLayout::minColumnWidth, FormLayout::maxColumnWidth);
        // A width outside 4..4000 or an empty field name is skipped alone; the other columns are
        // still kept.
        if (w && !key.empty()) {
            layout.columnWidths.emplace_back(QString::fromStdString(key), *w);
        }
    }
    return layout;
}

}  // namespace

FormLayout FormLayout::read(const std::string& path) {
    // An empty path means the layout is remembered nowhere, so no file is tried and the layout
    // stays empty.
    if (path.empty()) {
        return {};
    }
    const auto ini = db::IniFile::load(path);
    return ini ? fromIni(*ini) : FormLayout();
}

FormLayout FormLayout::parse(const std::string& text) {
    return fromIni(db::IniFile::parse(text));
}

std::string FormLayout::text() const {
    std::string out;
    if (window) {
        out += "[" + std::string(WindowSection) + "]\n";
        out += "Left=" + std::to_string(window->left()) + "\n";
        out += "Top=" + std::to_string(window->top()) + "\n";
        out += "Width=" + std::to_string(window->width()) + "\n";
        out += "Height=" + std::to_string(window->height()) + "\n";
    }
    if (!columnWidths.empty()) {
        out += "[" + std::string(GridSection) + "]\n";
        for (const auto& [field, width] : columnWidths) {
            out += field.toStdString() + "=" + std::to_string(width) + "\n";
        }
    }
    return out;
}

void FormLayout::write(const std::string& path) const {
    db::AtomicFile::write(path, text());
}

}  // namespace plusitem::dialog
