#pragma once

#include "plusitem/db/Conflict.h"
#include "plusitem/ui/ConflictBox.h"

namespace plusitem::data {
class PlusItemData;
}
namespace plusitem::ui {
class DataGrid;
}

namespace plusitem::dialog {

// Settles the item record set's refused writes with the user: the conflict box over the dialog,
// one line per field the grid shows, under its title. When the user goes back on a duplicate
// ITEM_ID, the grid's focus goes to ITEM_ID.
class ItemConflictResolver : public db::ConflictResolver {
  public:
    ItemConflictResolver(data::PlusItemData& data, ui::DataGrid& grid);

    db::ConflictAnswer resolve(const db::Conflict& conflict) override;
    // What the box shows for a conflict.
    ui::ConflictBox::Content contentFor(const db::Conflict& conflict);

  private:
    data::PlusItemData& data_;
    ui::DataGrid& grid_;
};

}  // namespace plusitem::dialog
