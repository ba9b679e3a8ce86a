/*
 * Serves a client dataset to Qt views as a flat table: one row per record and one column per field
 * handed to setSource, with each cell's text passed through Cp950Text::toUnicode. setSource swaps
 * the dataset and fields inside a model reset, so views drop their indexes into the old source.
 */
#include "plusitem/ui/LookupListModel.h"

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/Field.h"
#include "plusitem/ui/Cp950Text.h"

namespace plusitem::ui {

LookupListModel::LookupListModel(QObject* parent) : QAbstractTableModel(parent) {}

void LookupListModel::setSource(const db::ClientDataSet* table,
                                std::vector<const db::Field*> fields) {
    // The reset must begin before the pointers change, so attached views let go of indexes into
    // the old table first.
    beginResetModel();
    table_ = table;
    fields_ = std::move(fields);
    endResetModel();
}

int LookupListModel::rowCount(const QModelIndex& parent) const {
    // A missing or inactive table reports no rows. A valid parent also gets none, which keeps the
    // model flat.
    if (parent.isValid() || table_ == nullptr || !table_->active()) {
        return 0;
    }
    return table_->recordCount();
}

int LookupListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant LookupListModel::data(const QModelIndex& index, int role) const {
    // The row check calls rowCount() again, so a table that has closed since the view last asked
    // gives an empty value instead of a read.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) ||
        index.row() >= rowCount()) {
        return QVariant();
    }
    const db::Field* field = fields_[static_cast<std::size_t>(index.column())];
    return Cp950Text::toUnicode(field->textAt(index.row()));
}

}  // namespace plusitem::ui
