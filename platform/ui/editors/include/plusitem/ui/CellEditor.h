#pragma once

#include "plusitem/ui/EditorHost.h"
#include "plusitem/ui/LimitedLineEdit.h"

namespace plusitem::ui {

// The data grid's own cell editor: a borderless edit box over the current text cell, in the
// grid's font. It takes what the cell's field takes (its size in code page 950 bytes; for a
// number only its characters), starts the record's edit before the first change, gives the grid
// every character first (Enter's steps) and hands it the keys that move between cells and
// records: Tab, Up, Down, Page Up, Page Down, Esc, Insert and Ctrl+Delete. The list's own keys
// (find, copy, take back) are the grid's unless the editor holds the user's typing or work, where
// copy and undo keep their text-field meaning.
class CellEditor : public LimitedLineEdit {
    Q_OBJECT
  public:
    CellEditor(EditorHost& grid, QWidget* parent);

    // A key typed while the grid had the focus, after the grid's own handling of it.
    void typeKey(QKeyEvent* event);
    // The text was changed or worked in by the user since the editor was loaded for its cell.
    bool holdsUserTyping() const { return isModified() || workedIn(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool allowChange() override;
    bool leavesToOwner(const QKeyEvent* event) const override;

  private:
    EditorHost& grid_;
};

}  // namespace plusitem::ui
