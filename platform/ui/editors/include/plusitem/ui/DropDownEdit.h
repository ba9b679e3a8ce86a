#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "plusitem/ui/EditorHost.h"
#include "plusitem/ui/LimitedLineEdit.h"

class QToolButton;

namespace plusitem::db {
class DataSource;
class Field;
}  // namespace plusitem::db

namespace plusitem::ui {

class DropDownPopup;

// A data-aware edit box with a drop-down button and list, bound to one field of a record set
// through a data source: free typing up to the field's size in code page 950 bytes (typing starts
// the record's edit), the text written into the field when the box is left. The list opens on the
// button, F4, Alt+Down or Alt+Up; while it is open Up, Down, Page Up and Page Down move in it,
// Enter and Tab take the highlighted item, Esc closes it without.
//
// Inside a data grid, which takes the box over and places it over the current cell, it gives the
// grid every character first (Enter's steps) and hands it, together with the focus, Tab, Enter,
// Up, Down, Page Up, Page Down, Insert, Ctrl+Delete and Esc on unchanged text; Esc on changed text
// restores the text the box had when it was entered and returns the focus to the grid. The list's
// own keys (find, copy, take back) are the grid's unless the box holds the user's typing or work.
class DropDownEdit : public LimitedLineEdit {
    Q_OBJECT
  public:
    explicit DropDownEdit(QWidget* parent = nullptr);
    ~DropDownEdit() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& fieldName);
    const QString& dataField() const { return fieldName_; }
    db::Field* field() const;
    // At most this many rows in the list (8 by default).
    void setDropDownCount(int rows) { dropDownCount_ = rows; }
    int dropDownCount() const { return dropDownCount_; }

    // Taken over by a grid: a child of its viewport, without a frame, in the grid's font.
    void attachToGrid(EditorHost* grid, QWidget* viewport, const QFont& font);
    EditorHost* grid() const { return grid_; }

    QToolButton* dropDownButton() const { return button_; }
    DropDownPopup* popup() const { return popup_; }
    bool listVisible() const;
    // Opens the list; a failure to fill it is raised and no list is shown.
    void dropDown();
    // Closes the list, taking its highlighted item when take is set.
    void closeUp(bool take);

    // Writes the text into the field when it differs from the field's text (starting the
    // record's edit). Raises what the field raises.
    void writeText();
    // The field's text, shown unchanged.
    void loadText();
    // The field's value as the box shows it.
    QString fieldText() const;
    // The text the box had when the focus entered it.
    const QString& enteredText() const { return enteredText_; }
    // Esc: the text the box was entered with, written back, so that the record holds again
    // what it held then (an account taken from the list meanwhile is undone). Raises what
    // writing raises.
    void restoreEnteredText();

    // Keys from the open list, handled as typed into the box.
    void listKey(QKeyEvent* event);
    // The user typed, chose or worked in the box since entering it, or its text is not the
    // field's.
    bool holdsUserTyping() const;

  protected:
    // Fills the list and picks its highlighted row; false when there is nothing to show. Raises
    // what filling raises.
    virtual bool prepareList() = 0;
    // The list's columns in pixels; one column as wide as the box by default.
    virtual QList<int> listColumnWidths() const;
    // Takes a row of the list.
    virtual void takeRow(int row) = 0;
    // A character was typed while the list was open.
    virtual void typedWhileOpen() {}
    // Esc closed the list.
    virtual void listCancelled() {}

    bool allowChange() override;
    bool leavesToOwner(const QKeyEvent* event) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    class Link;
    void handleKey(QKeyEvent* event);
    bool listKeyDown(QKeyEvent* event);
    bool gridKeyDown(QKeyEvent* event);
    void updateLimit();
    void placeButton();

    std::unique_ptr<Link> link_;
    QString fieldName_;
    QToolButton* button_;
    DropDownPopup* popup_;        // a child window of the box
    EditorHost* grid_ = nullptr;  // the grid whose viewport holds the box
    QString enteredText_;
    int dropDownCount_ = 8;
};

}  // namespace plusitem::ui
