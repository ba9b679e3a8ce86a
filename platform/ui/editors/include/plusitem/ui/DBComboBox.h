#pragma once

#include <QStringList>
#include <QStringListModel>

#include "plusitem/ui/DropDownEdit.h"

namespace plusitem::ui {

// A combo box over a field: a DropDownEdit whose list holds fixed items in their order, not
// sorted and without a value map. The text itself is stored, so a stored value is shown
// unchanged even when it is not an item; choosing an item or typing sets the text, which is
// written into the field when the box is left. The list closes on F4, Alt+Down, Alt+Up or Enter
// taking the highlighted item, on Esc without.
class DBComboBox : public DropDownEdit {
    Q_OBJECT
  public:
    explicit DBComboBox(QWidget* parent = nullptr);

    void setItems(const QStringList& items) { items_ = items; }
    const QStringList& items() const { return items_; }

  protected:
    bool prepareList() override;
    QList<int> listColumnWidths() const override;
    void takeRow(int row) override;

  private:
    QStringList items_;
    QStringListModel model_;
};

}  // namespace plusitem::ui
