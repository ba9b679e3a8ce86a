/*
 * Answers a refused item write by asking the user in the conflict box. The box's lines follow the
 * grid's columns in order, skipping columns without a field. PlusItemData::conflictLines fills in
 * ACC_NAME's text for each row the conflict holds.
 */
#include "plusitem/dialog/ItemConflictResolver.h"

#include "plusitem/data/ConflictTexts.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/GridColumn.h"

namespace plusitem::dialog {

ItemConflictResolver::ItemConflictResolver(data::PlusItemData& data, ui::DataGrid& grid)
    : data_(data), grid_(grid) {}

ui::ConflictBox::Content ItemConflictResolver::contentFor(const db::Conflict& conflict) {
    // The grid's columns carry their titles into the fields' labels.
    std::vector<const db::Field*> fields;
    for (int i = 0; i < grid_.columnCount(); ++i) {
        if (const db::Field* field = grid_.column(i).field) {
            fields.push_back(field);
        }
    }
    ui::ConflictBox::Content content;
    content.reason = conflict.reason;
    content.kind = conflict.kind;
    // A conflict with no current row means the row is no longer in the database.
    content.gone = !conflict.current;
    content.keepMine = conflict.canKeepMine();
    content.message = conflict.message;
    content.reasonText = data::ConflictTexts::reason(conflict.reason);
    content.goneText = data::ConflictTexts::gone();
    content.lines = data_.conflictLines(fields, conflict);
    return content;
}

db::ConflictAnswer ItemConflictResolver::resolve(const db::Conflict& conflict) {
    const db::ConflictAnswer answer = ui::ConflictBox::ask(contentFor(conflict));
    // Only going back on a duplicate key moves the focus, to ITEM_ID where the clash lies; any
    // other answer leaves the focus where it was.
    if (answer == db::ConflictAnswer::GoBack && conflict.reason == db::ConflictReason::Duplicate) {
        data_.DataSource1.focusField(data_.CDS_PlusItemITEM_ID);
    }
    return answer;
}

}  // namespace plusitem::dialog
