// The data grid's columns and layout: the column lines applied to the fields, editor controls
// taken over, fonts, widths, and as many buffered records as rows fit.
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/DataLink.h"
#include "plusitem/db/Field.h"
#include "plusitem/ui/CellEditor.h"
#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/DropDownEdit.h"
#include "plusitem/ui/ErrorGuard.h"
#include "plusitem/ui/FindLine.h"
#include "plusitem/ui/GridModel.h"
#include "plusitem/ui/GridView.h"

namespace plusitem::ui {

void DataGrid::buildColumns() {
    std::vector<GridColumn> columns;
    const db::ClientDataSet* ds = dataSet();
    if (columnLines_.isEmpty() && ds != nullptr) {
        // Without definitions every field is shown, as the field describes itself.
        for (const auto& f : ds->fields()) {
            GridColumn c;
            c.definition.fieldName = QString::fromStdString(f->fieldName());
            c.definition.displayWidth = f->displayWidth();
            c.definition.title = Cp950Text::toUnicode(f->displayName());
            columns.push_back(c);
        }
    }
    for (const QString& line : columnLines_) {
        GridColumn c;
        c.definition = ColumnDefinition::parse(line);
        columns.push_back(c);
    }
    for (GridColumn& c : columns) {
        c.field = ds != nullptr ? ds->findField(c.definition.fieldName.toStdString()) : nullptr;
        for (const QString& line : controlLines_) {
            const ControlAssignment a = ControlAssignment::parse(line);
            if (a.fieldName.compare(c.definition.fieldName, Qt::CaseInsensitive) != 0) {
                continue;
            }
            c.control = a;
            if (a.kind == ControlAssignment::Kind::CustomEdit && controlLookup_) {
                c.editor = qobject_cast<DropDownEdit*>(controlLookup_(a.controlName));
            }
        }
    }
    model_->setColumns(std::move(columns));
    column_ = std::clamp(column_, 0, std::max(0, columnCount() - 1));
    applyColumnsToFields();
    takeOverEditors();
    applyColumnWidths();
    syncView();
}

void DataGrid::applyColumnsToFields() {
    for (int i = 0; i < columnCount(); ++i) {
        const GridColumn& c = model_->column(i);
        if (c.field == nullptr) {
            continue;
        }
        if (c.field->displayWidth() != c.definition.displayWidth) {
            c.field->setDisplayWidth(c.definition.displayWidth);
        }
        const auto label = Cp950Text::fromUnicode(c.definition.title);
        if (label && c.field->displayLabel() != *label) {
            c.field->setDisplayLabel(*label);
        }
    }
}

void DataGrid::takeOverEditors() {
    for (int i = 0; i < columnCount(); ++i) {
        const GridColumn& c = model_->column(i);
        if (c.editor == nullptr) {
            continue;
        }
        if (c.editor->grid() != this) {
            c.editor->attachToGrid(this, view_->viewport(), font());
        }
        c.editor->setDataField(c.definition.fieldName);
        c.editor->setDataSource(dataSource());
    }
}

void DataGrid::applyFonts() {
    const QFont titles = titleFontSet_ ? titleFont_ : font();
    view_->horizontalHeader()->setFont(titles);
    view_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    cellEditor_->setFont(font());
    for (int i = 0; i < columnCount(); ++i) {
        if (DropDownEdit* editor = model_->column(i).editor) {
            editor->setFont(font());
        }
    }
}

void DataGrid::applyColumnWidths() {
    QHeaderView* titles = view_->horizontalHeader();
    for (int i = 0; i < columnCount(); ++i) {
        titles->resizeSection(i, columnWidthFor(i));
    }
}

void DataGrid::layOutParts() {
    const QRect area = contentsRect();
    const int barWidth = recordBar_->sizeHint().width();
    // The find line, while open, takes the bottom of the grid: the rows above it stay in sight,
    // so a record found is never hidden under it.
    const int findHeight = findLine_->isVisible() ? findLine_->sizeHint().height() : 0;
    const int height = std::max(0, area.height() - findHeight);
    view_->setGeometry(area.x(), area.y(), area.width() - barWidth, height);
    const int cornerHeight = view_->horizontalScrollBar()->sizeHint().height();
    recordBar_->setGeometry(area.right() - barWidth + 1, area.y(), barWidth,
                            std::max(0, height - cornerHeight));
    findLine_->setGeometry(area.x(), area.y() + height, area.width(), findHeight);
}

void DataGrid::updateBufferCount() {
    guarded([this] {
        const int rowHeight = std::max(1, view_->verticalHeader()->defaultSectionSize());
        if (view_->viewport()->height() < rowHeight) {
            return;  // rolled up or squeezed: the rows wait for the grid's return
        }
        const int rows = visibleRowCount();
        db::ClientDataSet* ds = dataSet();
        const bool following = ds != nullptr && active() && ds->windowCount() > 0;
        // Growing may pull the window up to fill it; the rows shown before come back when the
        // grid returns to their number (maximised and restored) and the cursor did not move.
        if (following && rows > ds->windowCount() && anchorFirst_ < 0) {
            anchorFirst_ = ds->windowFirst();
            anchorRows_ = ds->windowCount();
        }
        resizing_ = true;
        try {
            setBufferCount(rows);
        } catch (...) {
            resizing_ = false;
            throw;
        }
        resizing_ = false;
        if (following && anchorFirst_ >= 0 && rows <= anchorRows_) {
            const int first = anchorFirst_;
            anchorFirst_ = -1;
            resizing_ = true;
            ds->placeWindow(first);
            resizing_ = false;
        }
    });
}

int DataGrid::visualOf(int column) const {
    return view_->horizontalHeader()->visualIndex(column);
}

int DataGrid::logicalAt(int visual) const {
    return view_->horizontalHeader()->logicalIndex(visual);
}

}  // namespace plusitem::ui
