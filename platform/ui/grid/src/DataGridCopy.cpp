// The data grid's copying out: rows as the grid shows them, for a spreadsheet.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/Field.h"
#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/GridColumn.h"
#include "plusitem/ui/GridCopy.h"
#include "plusitem/ui/GridView.h"

namespace plusitem::ui {

void DataGrid::copyToClipboard(bool everyRecord) {
    db::ClientDataSet* ds = dataSet();
    if (ds == nullptr || !ds->active()) {
        return;
    }
    // The columns in the order the grid shows them; a check box as Y or N.
    std::vector<int> columns;
    QStringList titles;
    for (int visual = 0; visual < columnCount(); ++visual) {
        const int c = logicalAt(visual);
        if (view_->horizontalHeader()->isSectionHidden(c)) {
            continue;
        }
        columns.push_back(c);
        titles << column(c).definition.title;
    }
    const auto cellsOf = [&](int record) {
        // Calculated values outside the window are computed for this record alone.
        std::vector<db::Value> calculated;
        GridCopy::Row cells;
        for (const int c : columns) {
            const GridColumn& col = column(c);
            GridCopy::Cell cell;
            if (col.field != nullptr) {
                db::Value value;
                if (col.field->calculated()) {
                    if (calculated.empty()) {
                        calculated = ds->calculatedAt(record);
                    }
                    const auto at = static_cast<std::size_t>(col.field->calcIndex());
                    value = at < calculated.size() ? calculated[at] : db::Value();
                } else {
                    value = col.field->valueAt(record);
                }
                cell.text = Cp950Text::toUnicode(col.field->textOf(value));
                // A number column's value goes along, so that a spreadsheet computes with it.
                if (col.field->dataType() == db::FieldType::Float && value.isReal()) {
                    cell.number = value.realValue();
                }
            }
            if (col.isCheckBox()) {
                cell = GridCopy::Cell{
                    col.isChecked(cell.text) ? QStringLiteral("Y") : QStringLiteral("N"),
                    std::nullopt};
            }
            cells.push_back(std::move(cell));
        }
        return cells;
    };
    std::vector<GridCopy::Row> rows;
    if (everyRecord) {
        rows.reserve(static_cast<std::size_t>(ds->recordCount()));
        for (int r = 0; r < ds->recordCount(); ++r) {
            rows.push_back(cellsOf(r));
        }
    } else if (ds->recordIndex() >= 0) {
        rows.push_back(cellsOf(ds->recordIndex()));
    }
    QApplication::clipboard()->setMimeData(GridCopy(titles, std::move(rows)).mimeData().release());
}

}  // namespace plusitem::ui
