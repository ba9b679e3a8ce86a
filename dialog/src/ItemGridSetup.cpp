/*
 * Wires the item grid and its two editors to DataSource1. The lookup combo edits ACC_NO by
 * choosing from CDS_ACCKIND, and the sign combo edits P_M with "-" or "+". The grid's control
 * lines name both editors, and it finds them through the control lookup set here. Ctrl+F searches
 * item fields directly, and it also searches account names through PlusItemData. The column,
 * control and list lines are plain text settings that the grid and the combo read, so their field
 * names must match the record sets' fields.
 */
#include "plusitem/dialog/ItemGridSetup.h"

#include "plusitem/data/PlusItemData.h"
#include "plusitem/ui/DBComboBox.h"
#include "plusitem/ui/DBLookupCombo.h"
#include "plusitem/ui/DataGrid.h"

namespace plusitem::dialog {

QStringList ItemGridSetup::gridColumns() {
    // Each line holds a field name, width, title and flag, separated by tabs; P_M alone has T.
    return {
        QStringLiteral("ITEM_ID\t8\t項目代號\tF\t"),
        QStringLiteral("ITEM_NAME\t20\t項目名稱\tF\t"),
        QStringLiteral("P_M\t1\t加減項+/-\tT\t"),
        QStringLiteral("ACC_NO\t20\t會計科目\tF\t"),
        QStringLiteral("ACC_NAME\t30\t科目名稱\tF\t"),
        QStringLiteral("AUTO_SHOW\t1\t沖帳帶出\tF\t"),
        QStringLiteral("U_RATE\t10\t折扣率%\tF\t"),
        QStringLiteral("ITEM_REMARK\t42\t備註\tF\t"),
    };
}

QStringList ItemGridSetup::gridControls() {
    return {
        QStringLiteral("ACC_NO;CustomEdit;wwDBLookupCombo1;F"),
        QStringLiteral("AUTO_SHOW;CheckBox;Y;N"),
        QStringLiteral("P_M;CustomEdit;wwDBComboBox1;F"),
    };
}

QStringList ItemGridSetup::accountListColumns() {
    return {
        QStringLiteral("ACC_NO\t20\t科目代號\tF"),
        QStringLiteral("ACC_NAME\t25\t科目名稱"),
        QStringLiteral("KIND_CODE\t1\t類別碼"),
        QStringLiteral("KIND_CODE_NAME\t10\t類別名稱"),
    };
}

void ItemGridSetup::apply(ui::DataGrid& wwDBGrid1, ui::DBLookupCombo& wwDBLookupCombo1,
                          ui::DBComboBox& wwDBComboBox1, data::PlusItemData& data) {
    wwDBLookupCombo1.setDataSource(&data.DataSource1);
    wwDBLookupCombo1.setDataField(QStringLiteral("ACC_NO"));
    wwDBLookupCombo1.setLookupTable(&data.CDS_ACCKIND);
    wwDBLookupCombo1.setLookupField(QStringLiteral("ACC_NO"));
    wwDBLookupCombo1.setListColumnLines(accountListColumns());
    wwDBLookupCombo1.setDropDownCount(8);
    // Before each drop-down the account list is opened if it is not open yet, so it is read from
    // the database only once it is needed.
    wwDBLookupCombo1.setBeforeDropDown([&data] { data.wwDBLookupCombo1BeforeDropDown(); });
    wwDBLookupCombo1.setFindByPrefix(
        [&data](const std::string& text) { return data.findAccountByPrefix(text); });
    wwDBLookupCombo1.setFindExact(
        [&data](const std::string& accNo) { return data.findAccount(accNo); });

    wwDBComboBox1.setDataSource(&data.DataSource1);
    wwDBComboBox1.setDataField(QStringLiteral("P_M"));
    // This order sets the list: "-" comes first, and it is also the sign a new record gets.
    wwDBComboBox1.setItems({QStringLiteral("-"), QStringLiteral("+")});
    wwDBComboBox1.setDropDownCount(8);

    // Editors are found by name among the dialog's components.
    wwDBGrid1.setControlLookup([&](const QString& name) -> QWidget* {
        if (name == QLatin1String("wwDBLookupCombo1")) {
            return &wwDBLookupCombo1;
        }
        if (name == QLatin1String("wwDBComboBox1")) {
            return &wwDBComboBox1;
        }
        return nullptr;
    });
    // Ctrl+F finds an item by the start of its code or by any part of its name or remark.
    wwDBGrid1.setFindFields({QStringLiteral("ITEM_ID")},
                            {QStringLiteral("ITEM_NAME"), QStringLiteral("ITEM_REMARK")});
    // And by any part of the account name it shows, through the account list.
    wwDBGrid1.setFindLookup(QStringLiteral("ACC_NO"), [&data](const std::string& text) {
        // This opens the account list itself if needed and returns the accounts whose names hold
        // the text.
        return data.accountsWhoseNameHolds(text);
    });
    // A row whose change the database has not taken yet says so at the pointer.
    wwDBGrid1.setPendingToolTip(QStringLiteral("尚未存入資料庫"));
    wwDBGrid1.setColumnLines(gridColumns());
    wwDBGrid1.setControlLines(gridControls());
    wwDBGrid1.setDataSource(&data.DataSource1);
}

}  // namespace plusitem::dialog
