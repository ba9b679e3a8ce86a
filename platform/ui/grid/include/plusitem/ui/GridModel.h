#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "plusitem/ui/GridColumn.h"

namespace plusitem::db {
class ClientDataSet;
}

namespace plusitem::ui {

// The data grid's rows over a record set's window of buffered records: row r is record
// windowFirst() + r, one column per column definition. Cells are the fields' texts, so that
// accessibility tools read what the grid shows; check boxes also carry their check state. The
// row header carries the indicator of the current record, and marks each row whose change is
// still in the record set's change log (with a tooltip, when one is set).
class GridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum class Indicator { None, Browse, Edit, Insert };
    static constexpr int IndicatorRole = Qt::UserRole + 1;
    // The row's change is not yet in the database (bool).
    static constexpr int PendingRole = Qt::UserRole + 2;

    explicit GridModel(QObject* parent = nullptr);

    void setDataSet(db::ClientDataSet* dataSet);
    db::ClientDataSet* dataSet() const { return dataSet_; }
    void setColumns(std::vector<GridColumn> columns);
    // The tooltip of a row whose change is not yet in the database.
    void setPendingToolTip(const QString& text) { pendingToolTip_ = text; }
    const std::vector<GridColumn>& columns() const { return columns_; }
    const GridColumn& column(int index) const { return columns_[static_cast<std::size_t>(index)]; }

    // The window was read anew: rows added or removed at the end, every cell and the indicator
    // changed.
    void refresh();
    // One row's cells changed.
    void refreshRow(int row);

    int recordOf(int row) const;
    // The row of the current record; -1 when there is none.
    int activeRow() const;
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    int windowRows() const;

    db::ClientDataSet* dataSet_ = nullptr;
    std::vector<GridColumn> columns_;
    QString pendingToolTip_;
    int rows_ = 0;
};

}  // namespace plusitem::ui
