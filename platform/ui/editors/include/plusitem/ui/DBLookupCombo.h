#pragma once

#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "plusitem/ui/DropDownEdit.h"
#include "plusitem/ui/LookupListModel.h"

namespace plusitem::db {
class ClientDataSet;
}

namespace plusitem::ui {

// A lookup combo: a DropDownEdit whose list shows the records of a lookup table in the columns
// of its list lines (same format as a grid's column lines, applied to the table's fields at
// every drop-down). Before each drop-down its before-drop-down handler runs (it may open the
// table; a failure shows no list). The list opens on the record whose lookup field equals the
// field's value; taking a record writes its lookup field into the field at once.
//
// Incremental search while the list is open: a typed character starts a single-shot timer of
// 200 ms when no search is pending (later keys do not restart it); when it fires, the list moves
// to the first record, in list order, whose lookup field begins with the box's whole text,
// ignoring case. Esc closes the list and restores the text the box had when it was entered.
class DBLookupCombo : public DropDownEdit {
    Q_OBJECT
  public:
    // A record index of the lookup table for a code page 950 text, or none.
    using Finder = std::function<std::optional<int>(const std::string& text)>;
    static constexpr int searchDelay = 200;

    explicit DBLookupCombo(QWidget* parent = nullptr);

    void setLookupTable(db::ClientDataSet* table) { table_ = table; }
    void setLookupField(const QString& fieldName) { lookupField_ = fieldName; }
    void setListColumnLines(const QStringList& lines) { listLines_ = lines; }
    void setBeforeDropDown(std::function<void()> handler) { beforeDropDown_ = std::move(handler); }
    void setFindByPrefix(Finder finder) { findByPrefix_ = std::move(finder); }
    void setFindExact(Finder finder) { findExact_ = std::move(finder); }

    QTimer* searchTimer() { return &search_; }
    LookupListModel* listModel() { return &model_; }

  protected:
    bool prepareList() override;
    QList<int> listColumnWidths() const override;
    void takeRow(int row) override;
    void typedWhileOpen() override;
    void listCancelled() override;

  private:
    void search();

    db::ClientDataSet* table_ = nullptr;
    QString lookupField_;
    QStringList listLines_;
    std::function<void()> beforeDropDown_;
    Finder findByPrefix_;
    Finder findExact_;
    LookupListModel model_;
    std::vector<const db::Field*> shown_;
    QTimer search_;
};

}  // namespace plusitem::ui
