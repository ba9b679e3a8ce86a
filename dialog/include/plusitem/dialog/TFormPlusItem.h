#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "plusitem/db/ConfigLocator.h"
#include "plusitem/ui/DBComboBox.h"
#include "plusitem/ui/DBLookupCombo.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/DatabaseWait.h"
#include "plusitem/ui/ModalRun.h"
#include "plusitem/ui/NavigatorBar.h"
#include "plusitem/ui/SkinFrame.h"

namespace plusitem::data {
class PlusItemData;
}
namespace plusitem::db {
class DataSource;
}
namespace plusitem::ui {
class CloseButton;
class PlainPanel;
class StatusPanel;
}  // namespace plusitem::ui

namespace plusitem::dialog {

struct FormLayout;

class FormClient;
class ItemConflictResolver;
class UnsavedChanges;

// The plus/minus item maintenance dialog ("加減項目"). It owns every component and control. The
// data components come first (connection, item chain, data source, account chain, account-name
// query), and their start-up steps (the connection connects, the item record set opens) start at
// once on the connection's thread; meanwhile the controls are built. Once both are done the
// controls are linked to the open data and the status line shows the browse text. It runs
// modally, asks before it closes with changes the database has not taken, and records the
// current item's ITEM_ID when it closes. The window's place and size and the grid's column
// widths are remembered per user between dialogs (FormLayout, ConfigLocator::layoutFile).
class TFormPlusItem : public ui::SkinFrame {
    Q_OBJECT
  public:
    // Builds and loads a dialog; on failure the half-built dialog is destroyed, unseen, and the
    // error passes on. The application must exist.
    static std::unique_ptr<TFormPlusItem> create(db::ConfigLocator locator = {});
    ~TFormPlusItem() override;

    // Where the close step puts the item ID (the library's last item ID).
    void setLastItemIdSink(std::function<void(const std::string&)> sink) {
        lastItemIdSink_ = std::move(sink);
    }

    // Shows the dialog modally; returns the result code (always cancel, 2, in this dialog).
    int showModal();
    // The window's close operation: for the running modal dialog it only sets the result.
    void Close() { requestClose(); }

    data::PlusItemData& data() const { return *data_; }
    // How the dialog waits while its connection works: the waiting box, breaking off.
    ui::DatabaseWait& databaseWait() const { return *wait_; }

    // The controls, by their component names.
    ui::PlainPanel* bsSkinPanel1 = nullptr;
    ui::CloseButton* SpeedButton1 = nullptr;
    ui::NavigatorBar* bsSkinDBNavigator1 = nullptr;
    ui::PlainPanel* bsSkinPanel4 = nullptr;
    ui::PlainPanel* bsSkinPanel3 = nullptr;
    ui::PlainPanel* bsSkinPanel2 = nullptr;
    ui::StatusPanel* bsSkinStatusPanel1 = nullptr;
    ui::DBLookupCombo* wwDBLookupCombo1 = nullptr;
    ui::DataGrid* wwDBGrid1 = nullptr;
    ui::DBComboBox* wwDBComboBox1 = nullptr;

    // Handlers bound to the components.
    void DataSource1StateChange(db::DataSource& sender);
    // The status line's note while changes wait in the change log.
    void DataSource1DataChange(db::DataSource& sender);
    void wwDBGrid1KeyPress(QObject* sender, QChar& key);
    // Ctrl+Z (false) and Ctrl+Y (true) in the grid: the last item write taken back or done
    // again, and what became of it on the status line.
    void wwDBGrid1Undo(bool redo);
    // Ctrl+H in the grid (the row being edited posted first): the current item's history from
    // the journal of changes, in a read-only box.
    void wwDBGrid1History();
    // What other tills committed, taken in between the user's operations (a timer of the
    // dialog's looks whether a check is due: an alert came, or the window became active again).
    void takeOthersChanges();
    void SpeedButton1Click();
    // Asked before the close step: false keeps the dialog open (the user chose to, or what was
    // not yet written could not be written).
    void FormCloseQuery(bool& canClose);
    void FormClose();

  protected:
    void closeOperation() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    explicit TFormPlusItem(std::unique_ptr<data::PlusItemData> data);
    void createControls();
    void linkComponents();
    void loaded();
    void closeStep();
    // The layout the user left (window, column widths), as far as it is good and the window
    // lands on a screen that exists; what is not stays the dialog's own.
    void applyLayout(const FormLayout& layout);
    // Remembers the layout for the next dialog; a failure to write it loses nothing else.
    void saveLayout() const;

    // Whether the dialog's thread stands between operations: in the dialog's own modal run, not
    // in a box's loop nor in a wait for the database, and the user has paused typing.
    bool betweenOperations() const;

    // All members belong to the dialog's thread.
    bool destroying_ = false;
    bool wasInactive_ = false;  // the window lost the activation since it was shown
    int runLoopLevel_ = -1;     // the thread's event loop level of the modal run
    // The user's last key, click or input method text in the dialog's windows.
    std::chrono::steady_clock::time_point lastInput_;
    FormClient* client_ = nullptr;
    std::unique_ptr<ui::DatabaseWait> wait_;
    std::unique_ptr<data::PlusItemData> data_;
    std::unique_ptr<ItemConflictResolver> conflicts_;
    std::unique_ptr<UnsavedChanges> unsaved_;
    ui::ModalRun run_;
    std::function<void(const std::string&)> lastItemIdSink_;
    std::string layoutFile_;  // where the layout is remembered; empty: nowhere
};

}  // namespace plusitem::dialog
