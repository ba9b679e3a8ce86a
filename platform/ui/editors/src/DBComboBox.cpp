/*
 * A drop-down box whose list is a fixed list of strings: the list opens on the current text's row,
 * and a chosen row replaces the text.
 */
#include "plusitem/ui/DBComboBox.h"

#include <QFontMetrics>

#include "plusitem/ui/DropDownPopup.h"

namespace plusitem::ui {

DBComboBox::DBComboBox(QWidget* parent) : DropDownEdit(parent) {}

bool DBComboBox::prepareList() {
    if (items_.isEmpty()) {
        return false;
    }
    model_.setStringList(items_);
    popup()->setModel(&model_);
    // indexOf gives -1 for text not in the list, which clears the highlight.
    popup()->setCurrentRow(static_cast<int>(items_.indexOf(text())));
    return true;
}

QList<int> DBComboBox::listColumnWidths() const {
    int widest = 0;
    for (const QString& item : items_) {
        widest = std::max(widest, QFontMetrics(font()).horizontalAdvance(item) + 8);
    }
    // One column, at least the box's width, with 8 pixels of margin per item.
    return {std::max(width(), widest)};
}

void DBComboBox::takeRow(int row) {
    if (row < 0 || row >= items_.size() || !allowChange()) {
        return;
    }
    setText(items_[row]);
    setModified(true);
}

}  // namespace plusitem::ui
