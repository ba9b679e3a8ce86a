#pragma once

#include <QStringList>

namespace plusitem::data {
class PlusItemData;
}
namespace plusitem::ui {
class DataGrid;
class DBComboBox;
class DBLookupCombo;
}  // namespace plusitem::ui

namespace plusitem::dialog {

// The settings of the dialog's item grid and its two editor controls: the eight columns, the
// editors of ACC_NO, P_M and AUTO_SHOW, the account editor's list over the account list, and
// the sign editor's items, all over DataSource1.
class ItemGridSetup {
  public:
    static void apply(ui::DataGrid& wwDBGrid1, ui::DBLookupCombo& wwDBLookupCombo1,
                      ui::DBComboBox& wwDBComboBox1, data::PlusItemData& data);

    // The grid's column definitions and editor assignments.
    static QStringList gridColumns();
    static QStringList gridControls();
    // The account editor's list columns.
    static QStringList accountListColumns();
};

}  // namespace plusitem::dialog
