/*
 * Presents a window of a ClientDataSet's records as a Qt table. Row r is record windowFirst()+r,
 * and each column shows its field's text at that record, converted from CP950. rows_ caches the
 * window size, so refresh can report inserted or removed rows before it signals every cell and row
 * header as changed. Vertical headers show no text; they answer custom roles for pending changes
 * and for the active row's state indicator. setDataSet and setColumns reset the whole model.
 */
#include "plusitem/ui/GridModel.h"

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/ui/Cp950Text.h"

namespace plusitem::ui {

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setDataSet(db::ClientDataSet* dataSet) {
    beginResetModel();
    dataSet_ = dataSet;
    // rows_ is set between the begin and end of the reset, so views read the new count when the
    // reset ends.
    rows_ = windowRows();
    endResetModel();
}

void GridModel::setColumns(std::vector<GridColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    rows_ = windowRows();
    endResetModel();
}

int GridModel::windowRows() const {
    return (dataSet_ != nullptr && dataSet_->active()) ? dataSet_->windowCount() : 0;
}

void GridModel::refresh() {
    const int rows = windowRows();
    // When the window grows from 20 to 25, rows 20 to 24 are inserted; when it shrinks to 18, rows
    // 18 and 19 are removed. All cells are then signalled anyway, because windowFirst may have
    // changed what each row shows.
    if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    if (rows_ > 0 && !columns_.empty()) {
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    }
}

void GridModel::refreshRow(int row) {
    if (row >= 0 && row < rows_ && !columns_.empty()) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
    }
}

int GridModel::recordOf(int row) const {
    // No bound is checked: with windowFirst 100, row 3 gives record 103. Without a data set the
    // result is -1.
    return dataSet_ != nullptr ? dataSet_->windowFirst() + row : -1;
}

int GridModel::activeRow() const {
    if (dataSet_ == nullptr || !dataSet_->active() || dataSet_->isEmpty()) {
        return -1;
    }
    const int row = dataSet_->activeWindowIndex();
    // -1 means no row of the window is active, so no row matches a view row.
    return (row >= 0 && row < dataSet_->windowCount()) ? row : -1;
}

QString GridModel::cellText(int row, int column) const {
    if (row < 0 || column < 0 || column >= columnCount() || dataSet_ == nullptr ||
        row >= windowRows()) {
        return QString();
    }
    const db::Field* field = columns_[static_cast<std::size_t>(column)].field;
    return field != nullptr ? Cp950Text::toUnicode(field->textAt(recordOf(row))) : QString();
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return QVariant();
    }
    const GridColumn& c = column(index.column());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return cellText(index.row(), index.column());
        case Qt::CheckStateRole:
            // Only check-box columns answer CheckStateRole; the delegate uses whether this value
            // is valid to choose between a box and text.
            if (c.isCheckBox()) {
                return c.isChecked(cellText(index.row(), index.column())) ? Qt::Checked
                                                                          : Qt::Unchecked;
            }
            return QVariant();
        case Qt::TextAlignmentRole:
            // A plain int, as Qt's own views read it: a QFlags value would register its type
            // with Qt's type registry from inside the plug-in, and the registry would go on
            // pointing into the plug-in after it is unloaded (the next load crashed there).
            return static_cast<int>(c.alignment());
        default:
            return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount()) {
            return QVariant();
        }
        switch (role) {
            case Qt::DisplayRole:
                return column(section).definition.title;
            case Qt::TextAlignmentRole:
                return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
            default:
                return QVariant();
        }
    }
    if (role == PendingRole || role == Qt::ToolTipRole) {
        const bool pending = dataSet_ != nullptr && section >= 0 && section < rows_ &&
                             dataSet_->hasPendingChange(recordOf(section));
        if (role == PendingRole) {
            return pending;
        }
        // A tooltip is given only for a pending row and only when a tooltip text has been set.
        return pending && !pendingToolTip_.isEmpty() ? QVariant(pendingToolTip_) : QVariant();
    }
    const bool active = section == activeRow();
    // Only the active row gets an indicator; its kind follows the data set's state, and Browse
    // covers every state other than Edit and Insert.
    if (role == IndicatorRole) {
        if (!active) {
            return static_cast<int>(Indicator::None);
        }
        switch (dataSet_->state()) {
            case db::DataSetState::Edit:
                return static_cast<int>(Indicator::Edit);
            case db::DataSetState::Insert:
                return static_cast<int>(Indicator::Insert);
            default:
                return static_cast<int>(Indicator::Browse);
        }
    }
    if (role == Qt::DisplayRole) {
        return QString();
    }
    return QVariant();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace plusitem::ui
