#pragma once

#include <QAbstractTableModel>
#include <vector>

namespace plusitem::db {
class ClientDataSet;
class Field;
}  // namespace plusitem::db

namespace plusitem::ui {

// The rows of a lookup table for a drop-down list: every record in the table's order, one column
// per field given, the fields' texts.
class LookupListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit LookupListModel(QObject* parent = nullptr);

    void setSource(const db::ClientDataSet* table, std::vector<const db::Field*> fields);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    const db::ClientDataSet* table_ = nullptr;
    std::vector<const db::Field*> fields_;
};

}  // namespace plusitem::ui
