#pragma once

#include <QPointer>

#include <QFrame>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plusitem/ui/ColumnDefinition.h"
#include "plusitem/ui/ControlAssignment.h"
#include "plusitem/ui/EditorHost.h"
#include "plusitem/ui/GridViewHost.h"

class QHeaderView;
class QScrollBar;
class QShortcut;

namespace plusitem::db {
class ClientDataSet;
class DataSource;
class Field;
}  // namespace plusitem::db

namespace plusitem::ui {

class CellEditor;
class DropDownEdit;
class FindLine;
class GridModel;
class GridView;
struct GridColumn;

// A data grid over a record set, linked through a data source: one row per record of the record
// set's window of buffered records, which it sizes to the rows it shows, one column per column
// definition, an indicator column, titles that are not clickable, columns resized and moved by
// mouse (the owner may keep the widths: columnWidths, setColumnWidths), a horizontal scroll bar and
// a vertical one that follows the record set's cursor.
//
// Editing: text cells in the grid's own cell editor (Enter, F2, Delete, a typed character or a
// click on the current cell open it); CustomEdit columns through an editor control of the form,
// which the grid takes over and places over the current cell while it has the focus; CheckBox
// columns toggled by Space or a double click. Enter confirms a cell: pending text is written, the
// key-press handler runs (it may queue a Tab), and the cell editor of a text cell is toggled.
// Tab and Shift+Tab step through the tab-stop columns, wrapping to the next or prior record and
// appending past the last one. Leaving the grid writes pending text and cancels an untouched new
// record. Every handler runs under the dialog's error guard. Threads: the grid and all its members
// (its list keys' shortcuts included) are the dialog's thread's, which is Qt's GUI thread.
class DataGrid : public QFrame, public EditorHost, private GridViewHost {
    Q_OBJECT
  public:
    // The grid's key-press event: every character it receives, from the grid, its cell editor or
    // an editor control; the handler may change the key (a null character drops it).
    using KeyPressHandler = std::function<void(QChar& key)>;
    // Finds an editor control by name among the form's components.
    using ControlLookup = std::function<QWidget*(const QString& name)>;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // Settings. The lines are applied to the record set's fields (display width, label) as soon
    // as the grid has both the lines and a data source.
    void setColumnLines(const QStringList& lines);
    void setControlLines(const QStringList& lines);
    void setControlLookup(ControlLookup lookup);
    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setTitleFont(const QFont& font);
    void setOnKeyPress(KeyPressHandler handler) { onKeyPress_ = std::move(handler); }
    // What Ctrl+F finds: records whose prefix fields start with the text typed or whose contains
    // fields hold it.
    void setFindFields(QStringList prefixFields, QStringList containsFields);
    // And records whose key field holds one of the keys that keysHolding gives for the text (code
    // page 950 bytes): a calculated field shown through a look-up, matched once per search.
    void setFindLookup(QString keyField,
                       std::function<std::vector<std::string>(const std::string&)> keysHolding);
    // A message for the status line from the find ("" when the line's usual text may come back).
    void setOnStatusMessage(std::function<void(const QString&)> handler) {
        onStatusMessage_ = std::move(handler);
    }
    FindLine* findLine() const { return findLine_; }
    // What Ctrl+Z (false) and Ctrl+Y or Ctrl+Shift+Z (true: redo) do in the grid, once a row being
    // edited is ended as Esc ends it; without a handler the keys are not the grid's.
    void setOnUndo(std::function<void(bool redo)> handler);
    // What Ctrl+H does, once a row being edited is posted as a move posts it (the current item's
    // history); without a handler the key is not the grid's.
    void setOnHistory(std::function<void()> handler);
    // The list's own keys reach the grid from anywhere in its window (the grid, an editor holding
    // nothing of the user's, a button): Ctrl+F, F3 and Shift+F3, Ctrl+C and Ctrl+Shift+C, Ctrl+Z,
    // Ctrl+Y and Ctrl+Shift+Z, Ctrl+H. In an editor holding the user's typing copy and undo keep
    // their text-field meaning; find and copying every row post the row first, as a move does.
    bool isListKey(const QKeyEvent* event) const override;

    // Parts and state.
    GridView* view() const { return view_; }
    GridModel* model() const { return model_; }
    // The indicator column, which carries the tooltip of a row not yet in the database.
    QHeaderView* indicatorColumn() const;
    void setPendingToolTip(const QString& text);
    CellEditor* cellEditor() const { return cellEditor_; }
    QScrollBar* recordScrollBar() const { return recordBar_; }
    int columnCount() const;
    const GridColumn& column(int index) const;
    int columnIndex(const QString& fieldName) const;  // -1 when not shown
    int currentColumn() const { return column_; }
    QString currentFieldName() const;
    // Makes a column current after writing pending text; raises what writing raises.
    void setCurrentColumn(int column);
    int visibleRowCount() const;
    bool editorMode() const { return editorMode_; }
    // The grid, its cell editor or one of its editor controls has the focus.
    bool hasFocusInside() const;
    // While on, the grid shows a picture of itself as it was and reads nothing from its record
    // set (an operation is changing it on the connection's behalf).
    void holdPainting(bool hold);
    bool paintingHeld() const { return held_ != nullptr; }
    // A cell's rectangle in the view's viewport.
    QRect cellRect(int row, int column) const;
    int columnWidthFor(int column) const;
    // The columns' widths as they are now (the user's dragging included), by field name, in the
    // columns' order.
    std::vector<std::pair<QString, int>> columnWidths() const;
    // Widths that replace the columns' own (display width and title) from now on, by field name;
    // a field the grid does not show is passed over.
    void setColumnWidths(const std::vector<std::pair<QString, int>>& widths);

    // For the editor controls.
    // The grid's key-down handling: the keys that move and edit; true when the key was one.
    bool keyDown(QKeyEvent* event);
    // The grid's key-press handling of a character: for Enter, pending text is written, the
    // key-press handler runs and the cell editor is toggled; for any other, the handler runs.
    void keyPress(QChar& key) override;
    // An editor control hands a key to the grid: its text is written, the focus returns to the
    // grid, and the grid handles the key as its own. Raises what writing raises; the focus then
    // stays in the editor.
    void handOver(DropDownEdit* editor, QKeyEvent* event) override;
    // Writes an editor control's text and returns the focus to the grid.
    void returnFocus(DropDownEdit* editor) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void replaceOnFirstKey(const QChar& key);
    class Link;

    db::ClientDataSet* dataSet() const;
    bool active() const;
    // The record set's automatic edit: true when it is in edit or insert afterwards.
    bool startEdit();
    // Buffers this many records in the record set's window.
    void setBufferCount(int rows);
    GridColumn* columnAt(int column);
    DropDownEdit* currentEditor() const;

    // Columns and layout (DataGridColumns.cpp).
    void buildColumns();
    void applyColumnsToFields();
    void takeOverEditors();
    void applyFonts();
    void applyColumnWidths();
    void layOutParts();
    void updateBufferCount() override;
    int visualOf(int column) const;
    int logicalAt(int visual) const;

    // Following the record set (DataGrid.cpp).
    void dataChanged();
    void recordChanged(db::Field* field);
    void syncView();
    void followRecordSet();
    // Placing the editors, the cell editor and the focus (DataGridEditors.cpp).
    void updateEditors() override;
    void loadCellEditor(bool selectAll);

    // Keys, mouse and moves (DataGridKeys.cpp).
    void viewKey(QKeyEvent* event) override;
    void handleKey(QKeyEvent* event) override;
    void viewInputMethod(QInputMethodEvent* event) override;
    void viewMouse(QMouseEvent* event, bool doubleClick) override;
    void viewWheel(QWheelEvent* event) override;
    void recordBarAction(int action);
    void typeInGrid(QKeyEvent* event);
    bool enterEditor(DropDownEdit* editor);
    void tab(bool forward);
    void nextRow();
    void priorRow();
    void down();
    void up();
    void moveRecords(int distance);
    void moveToRecord(int recordIndex);
    void moveColumn(int column);
    void insertRecord();
    void deleteRecord();
    // Ctrl+Enter: the row being edited posted, else the changes not yet in the database written.
    void saveChanges();
    // Copying out (DataGridCopy.cpp): the current record, or every record, to the clipboard.
    void copyToClipboard(bool everyRecord);
    // The list's keys (DataGridKeys.cpp): window shortcuts of the grid's.
    void addListKeys();
    void copyKey(bool everyRecord);
    // What a move does first: pending text written, the row posted (an untouched new one
    // cancelled); raises what posting raises.
    void endRowAsAMoveDoes();
    // Finding (DataGridFind.cpp).
    void openFind();
    // F3, Shift+F3: the last search again, from the next or previous record.
    void findAgain(bool backward);
    void find(const QString& text, int ask);
    void statusMessage(const QString& text);
    void escape();
    void undoKey(bool redo);
    void historyKey();
    void f2();
    void altDown();
    void deleteInCell();
    void toggleCheckBox();
    void toggleCellEditor();
    bool insertUntouched() const;
    bool atLastRecord() const;

    // The cell editor (DataGridEditors.cpp).
    bool canEditModify() override;
    void writePending();
    void showCellEditor(bool focus);
    void hideCellEditor();
    bool cellEditorShown() const;

    // The focus (DataGridEditors.cpp).
    void focusChanged(QWidget* old, QWidget* now);
    void gridEntered();
    void gridLeft();
    void editorLeft(DropDownEdit* editor);
    void showLaterAndFocus(const std::string& message, QWidget* back);
    bool inside(const QWidget* widget) const;

    std::unique_ptr<Link> link_;
    QPointer<QWidget> held_;
    GridView* view_;
    GridModel* model_;
    CellEditor* cellEditor_;
    QScrollBar* recordBar_;
    QFont titleFont_;
    bool titleFontSet_ = false;
    // Widths given for columns by field name, which replace their own (the dialog's thread, as
    // every member here).
    std::vector<std::pair<QString, int>> givenWidths_;

    QStringList columnLines_;
    QStringList controlLines_;
    ControlLookup controlLookup_;
    KeyPressHandler onKeyPress_;
    FindLine* findLine_ = nullptr;
    QStringList findPrefixFields_;
    QStringList findContainsFields_;
    QString findLookupKey_;
    std::function<std::vector<std::string>(const std::string&)> findLookup_;
    std::vector<QShortcut*> listKeys_;  // children of the grid
    QShortcut* undoKeys_[3] = {};       // Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z: only with a handler
    std::function<void(const QString&)> onStatusMessage_;
    std::function<void(bool)> onUndo_;
    QShortcut* historyKey_ = nullptr;  // Ctrl+H: only with a handler
    std::function<void()> onHistory_;

    int column_ = 0;
    bool editorMode_ = false;
    bool entered_ = false;
    // The cell the cell editor was loaded for: record index and column.
    int editorRecord_ = -1;
    int editorColumn_ = -1;
    // The cell a record-set check (a refused code, a required field) put the focus on: the first
    // key typed there replaces its text, however the focus came back to it.
    int retypeRecord_ = -1;
    int retypeColumn_ = -1;
    bool syncing_ = false;
    bool resyncPending_ = false;
    // The window's first record and size before the grid grew, while the cursor stays.
    int anchorFirst_ = -1;
    int anchorRows_ = 0;
    bool resizing_ = false;
};

}  // namespace plusitem::ui
