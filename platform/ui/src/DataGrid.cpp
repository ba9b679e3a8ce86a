/*
 * Shows a record set as a grid. An inner Link receives the data link's notifications and refreshes
 * the GridModel, while the view, a record scroll bar and the in-place editors follow the active
 * record and the current column. Columns come from definition lines or, when there are none, from
 * the set's fields, and control lines can attach DropDownEdit editors found through
 * controlLookup_. syncView runs followRecordSet, which moves the view's current cell and the
 * record bar and then calls updateEditors. Pending editor text is written when the link asks, when
 * the grid loses the focus or when a drop-down editor is left, and write errors are shown
 * afterwards with the focus sent back.
 */
#include "plusitem/ui/DataGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/DataLink.h"
#include "plusitem/db/DataSource.h"
#include "plusitem/db/Error.h"
#include "plusitem/db/Field.h"
#include "plusitem/ui/CellEditor.h"
#include "plusitem/ui/Cp950.h"
#include "plusitem/ui/DropDownEdit.h"
#include "plusitem/ui/ErrorGuard.h"
#include "plusitem/ui/GridDelegate.h"
#include "plusitem/ui/GridModel.h"
#include "plusitem/ui/GridView.h"

namespace plusitem::ui {

// The grid's link to its record set.
class DataGrid::Link : public db::DataLink {
  public:
    // Holds a reference to the grid that owns it, so it must not outlive the grid.
    explicit Link(DataGrid& grid) : grid_(grid) {}
    void activeChanged() override {
        // The model takes the newly linked set before it refreshes, so its rows come from that
        // set.
        grid_.model_->setDataSet(dataSet());
        grid_.dataChanged();
    }
    void stateChanged() override { grid_.model_->refreshRow(grid_.model_->activeRow()); }
    void dataSetChanged() override {
        // A change caused by updateBufferCount's own resizing keeps the saved window anchor; any
        // other change drops it.
        if (!grid_.resizing_) {
            grid_.anchorFirst_ = -1;
        }
        grid_.dataChanged();
    }
    // The window has moved, so the saved anchor no longer describes it.
    void dataSetScrolled(int) override {
        grid_.anchorFirst_ = -1;
        grid_.dataChanged();
    }
    void recordChanged(db::Field* field) override { grid_.recordChanged(field); }
    void layoutChanged() override { grid_.view_->viewport()->update(); }
    void updateData() override { grid_.writePending(); }
    // Once modified is cleared, writePending has nothing left to write for the cell editor.
    void finishEditing() override { grid_.cellEditor_->setModified(false); }
    // Returns false when no column shows the field (names match ignoring case). Otherwise that
    // column becomes current, the view follows, and the view takes the focus if the focus is
    // elsewhere and the view is visible.
    bool focusField(db::Field& field) override {
        const int column = grid_.columnIndex(QString::fromStdString(field.fieldName()));
        if (column < 0) {
            return false;
        }
        grid_.column_ = column;
        grid_.syncView();
        if (!grid_.hasFocusInside() && grid_.view_->isVisible()) {
            grid_.view_->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }

  private:
    DataGrid& grid_;
};

DataGrid::DataGrid(QWidget* parent)
    : QFrame(parent),
      link_(std::make_unique<Link>(*this)),
      view_(new GridView(*this)),
      model_(new GridModel(this)),
      cellEditor_(nullptr),
      recordBar_(new QScrollBar(Qt::Vertical, this)) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    view_->setModel(model_);
    auto* delegate = new GridDelegate(view_);
    // Only the active row's cell in the current column is highlighted, and only while the focus is
    // inside the grid.
    delegate->setHighlighted([this](const QModelIndex& index) {
        return index.row() == model_->activeRow() && index.column() == column_ && hasFocusInside();
    });
    view_->setItemDelegate(delegate);
    // Focusing the grid sends the focus on to the view.
    setFocusProxy(view_);
    // Created only after the view has its model; until then updateEditors returns early on the
    // null pointer.
    cellEditor_ = new CellEditor(*this, view_->viewport());

    recordBar_->setFocusPolicy(Qt::NoFocus);
    // With tracking off, dragging the slider changes the value only on release; the grid reacts to
    // actionTriggered instead.
    recordBar_->setTracking(false);
    // The range stays empty until followRecordSet sets it from the record count.
    recordBar_->setRange(0, 0);
    connect(recordBar_, &QScrollBar::actionTriggered, this, &DataGrid::recordBarAction);

    QHeaderView* titles = view_->horizontalHeader();
    connect(titles, &QHeaderView::sectionResized, this, [this] { updateEditors(); });
    connect(titles, &QHeaderView::sectionMoved, this, [this] { updateEditors(); });
    connect(qApp, &QApplication::focusChanged, this, &DataGrid::focusChanged);
    applyFonts();
}

DataGrid::~DataGrid() {
    // The children go after this destructor, and their going moves the focus: nothing of that
    // may reach the grid any more.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(view_->horizontalHeader(), nullptr, this, nullptr);
    disconnect(recordBar_, nullptr, this, nullptr);
    // Detached here, while the model and view that its handlers use still exist.
    link_->setDataSource(nullptr);
}

// ---- settings -------------------------------------------------------------------------------

void DataGrid::setColumnLines(const QStringList& lines) {
    // Each setting rebuilds every column from scratch.
    columnLines_ = lines;
    buildColumns();
}

void DataGrid::setControlLines(const QStringList& lines) {
    controlLines_ = lines;
    buildColumns();
}

void DataGrid::setControlLookup(ControlLookup lookup) {
    controlLookup_ = std::move(lookup);
    buildColumns();
}

void DataGrid::setDataSource(db::DataSource* source) {
    link_->setDataSource(source);
    // The model takes the set before buildColumns, which reads the set's fields.
    model_->setDataSet(dataSet());
    buildColumns();
    updateBufferCount();
}

db::DataSource* DataGrid::dataSource() const {
    return link_->dataSource();
}

void DataGrid::setTitleFont(const QFont& font) {
    titleFont_ = font;
    // Until a title font is set, the titles use the grid's own font.
    titleFontSet_ = true;
    applyFonts();
    applyColumnWidths();
}

db::ClientDataSet* DataGrid::dataSet() const {
    return link_->dataSet();
}

bool DataGrid::active() const {
    return link_->active();
}

int DataGrid::columnCount() const {
    return model_->columnCount();
}

const GridColumn& DataGrid::column(int index) const {
    return model_->column(index);
}

// Returns null outside 0 to columnCount() - 1.
GridColumn* DataGrid::columnAt(int column) {
    if (column < 0 || column >= columnCount()) {
        return nullptr;
    }
    return const_cast<GridColumn*>(&model_->column(column));
}

// The first column whose field name matches, ignoring case, wins; -1 when none matches.
int DataGrid::columnIndex(const QString& fieldName) const {
    for (int i = 0; i < columnCount(); ++i) {
        if (model_->column(i).definition.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

QString DataGrid::currentFieldName() const {
    // With no columns column_ is 0 and fails the test, so the result is empty.
    return column_ < columnCount() ? model_->column(column_).definition.fieldName : QString();
}

DropDownEdit* DataGrid::currentEditor() const {
    return column_ < columnCount() ? model_->column(column_).editor : nullptr;
}

void DataGrid::setCurrentColumn(int column) {
    moveColumn(column);
}

int DataGrid::visibleRowCount() const {
    // Counts only whole rows, at least 1; e.g. a 100 pixel viewport with 22 pixel rows gives 4.
    const int rowHeight = std::max(1, view_->verticalHeader()->defaultSectionSize());
    return std::max(1, view_->viewport()->height() / rowHeight);
}

bool DataGrid::inside(const QWidget* widget) const {
    // A null widget is never inside.
    return widget != nullptr && (widget == view_ || isAncestorOf(widget));
}

bool DataGrid::hasFocusInside() const {
    return inside(QApplication::focusWidget());
}

// An empty rectangle stands for any row or column out of range.
QRect DataGrid::cellRect(int row, int column) const {
    if (row < 0 || row >= model_->rowCount() || column < 0 || column >= columnCount()) {
        return QRect();
    }
    return view_->visualRect(model_->index(row, column));
}

int DataGrid::columnWidthFor(int column) const {
    const ColumnDefinition& def = model_->column(column).definition;
    const QFont titles = titleFontSet_ ? titleFont_ : font();
    // The wider of the data and the title wins, so neither is cut off.
    return std::max(ColumnDefinition::dataWidth(def.displayWidth, font()),
                    ColumnDefinition::titleWidth(def.title, titles));
}

// ---- columns and layout ---------------------------------------------------------------------

void DataGrid::buildColumns() {
    std::vector<GridColumn> columns;
    const db::ClientDataSet* ds = dataSet();
    // Definition lines, when present, replace this list and alone make the columns.
    if (columnLines_.isEmpty() && ds != nullptr) {
        // Without definitions every field is shown, as the field describes itself.
        for (const auto& f : ds->fields()) {
            GridColumn c;
            c.definition.fieldName = QString::fromStdString(f->fieldName());
            c.definition.displayWidth = f->displayWidth();
            c.definition.title = Cp950::toUnicode(f->displayName());
            columns.push_back(c);
        }
    }
    for (const QString& line : columnLines_) {
        GridColumn c;
        c.definition = ColumnDefinition::parse(line);
        columns.push_back(c);
    }
    for (GridColumn& c : columns) {
        // A name that matches no field leaves field null; the column is still shown.
        c.field = ds != nullptr ? ds->findField(c.definition.fieldName.toStdString()) : nullptr;
        // Every control line is checked against the column, ignoring case; when several match, the
        // last one sets control.
        for (const QString& line : controlLines_) {
            const ControlAssignment a = ControlAssignment::parse(line);
            if (a.fieldName.compare(c.definition.fieldName, Qt::CaseInsensitive) != 0) {
                continue;
            }
            c.control = a;
            if (a.kind == ControlAssignment::Kind::CustomEdit && controlLookup_) {
                // qobject_cast gives null when the looked-up widget is not a DropDownEdit, and
                // then the column has no editor.
                c.editor = qobject_cast<DropDownEdit*>(controlLookup_(a.controlName));
            }
        }
    }
    model_->setColumns(std::move(columns));
    // Keeps the current column inside the new range; with no columns it becomes 0.
    column_ = std::clamp(column_, 0, std::max(0, columnCount() - 1));
    applyColumnsToFields();
    takeOverEditors();
    applyColumnWidths();
    syncView();
}

void DataGrid::applyColumnsToFields() {
    for (int i = 0; i < columnCount(); ++i) {
        const GridColumn& c = model_->column(i);
        if (c.field == nullptr) {
            continue;
        }
        // Only values that differ are written back to the field.
        if (c.field->displayWidth() != c.definition.displayWidth) {
            c.field->setDisplayWidth(c.definition.displayWidth);
        }
        // A title with no encoding (fromUnicode gives nothing) leaves the field's label unchanged.
        const auto label = Cp950::fromUnicode(c.definition.title);
        if (label && c.field->displayLabel() != *label) {
            c.field->setDisplayLabel(*label);
        }
    }
}

void DataGrid::takeOverEditors() {
    for (int i = 0; i < columnCount(); ++i) {
        const GridColumn& c = model_->column(i);
        if (c.editor == nullptr) {
            continue;
        }
        // An editor is attached once; after that only its field and source are set again.
        if (c.editor->grid() != this) {
            c.editor->attachToGrid(this, view_->viewport());
        }
        c.editor->setDataField(c.definition.fieldName);
        c.editor->setDataSource(dataSource());
    }
}

void DataGrid::applyFonts() {
    const QFont titles = titleFontSet_ ? titleFont_ : font();
    view_->horizontalHeader()->setFont(titles);
    // Rows are the font's height plus 4 pixels.
    view_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    cellEditor_->setFont(font());
    for (int i = 0; i < columnCount(); ++i) {
        if (DropDownEdit* editor = model_->column(i).editor) {
            editor->setFont(font());
        }
    }
}

void DataGrid::applyColumnWidths() {
    QHeaderView* titles = view_->horizontalHeader();
    for (int i = 0; i < columnCount(); ++i) {
        titles->resizeSection(i, columnWidthFor(i));
    }
}

void DataGrid::layOutParts() {
    const QRect area = contentsRect();
    // The view takes all but the scroll bar's width; the bar stops short of the bottom by the
    // height of the view's horizontal bar, so it leaves the corner free.
    const int barWidth = recordBar_->sizeHint().width();
    view_->setGeometry(area.x(), area.y(), area.width() - barWidth, area.height());
    const int cornerHeight = view_->horizontalScrollBar()->sizeHint().height();
    recordBar_->setGeometry(area.right() - barWidth + 1, area.y(), barWidth,
                            std::max(0, area.height() - cornerHeight));
}

// Does nothing while the viewport is shorter than one row. Example: 10 rows show records 40 to 49;
// maximising to 25 rows saves first 40 and count 10, and setBufferCount may pull the window up;
// restoring to 10 rows places the window at 40 again, as long as the anchor was not dropped by a
// move in between.
void DataGrid::updateBufferCount() {
    guarded([this] {
        const int rowHeight = std::max(1, view_->verticalHeader()->defaultSectionSize());
        if (view_->viewport()->height() < rowHeight) {
            return;  // rolled up or squeezed: the rows wait for the grid's return
        }
        const int rows = visibleRowCount();
        db::ClientDataSet* ds = dataSet();
        const bool following = ds != nullptr && active() && ds->windowCount() > 0;
        // Growing may pull the window up to fill it; the rows shown before come back when the
        // grid returns to their number (maximised and restored) and the cursor did not move.
        if (following && rows > ds->windowCount() && anchorFirst_ < 0) {
            anchorFirst_ = ds->windowFirst();
            anchorRows_ = ds->windowCount();
        }
        // resizing_ tells Link::dataSetChanged to keep the anchor; it is cleared again even when
        // setBufferCount throws.
        resizing_ = true;
        try {
            link_->setBufferCount(rows);
        } catch (...) {
            resizing_ = false;
            throw;
        }
        resizing_ = false;
        // The anchor is used once and cleared before placeWindow, whose own notification arrives
        // with resizing_ set.
        if (following && anchorFirst_ >= 0 && rows <= anchorRows_) {
            const int first = anchorFirst_;
            anchorFirst_ = -1;
            resizing_ = true;
            ds->placeWindow(first);
            resizing_ = false;
        }
    });
}

int DataGrid::visualOf(int column) const {
    return view_->horizontalHeader()->visualIndex(column);
}

int DataGrid::logicalAt(int visual) const {
    return view_->horizontalHeader()->logicalIndex(visual);
}

void DataGrid::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    layOutParts();
}

void DataGrid::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        applyFonts();
        applyColumnWidths();
        updateBufferCount();
        updateEditors();
    }
}

// ---- following the record set ---------------------------------------------------------------

void DataGrid::dataChanged() {
    model_->refresh();
    syncView();
}

void DataGrid::recordChanged(db::Field* field) {
    // The editor's text is refreshed only when the user has not changed it and the change concerns
    // its field or the whole record (a null field).
    model_->refreshRow(model_->activeRow());
    const GridColumn* c = columnAt(column_);
    if (cellEditorShown() && !cellEditor_->isModified() && c != nullptr &&
        (field == nullptr || field == c->field)) {
        const QString text = model_->cellText(model_->activeRow(), column_);
        if (text != cellEditor_->text()) {
            cellEditor_->setText(text);
        }
    }
}

void DataGrid::syncView() {
    // A change made while the view follows (the focus moving out of a hidden editor writes its
    // text) is followed once more afterwards.
    if (syncing_) {
        resyncPending_ = true;
        return;
    }
    syncing_ = true;
    // Repeats until a pass completes without a nested sync asking for another.
    do {
        resyncPending_ = false;
        followRecordSet();
    } while (resyncPending_);
    syncing_ = false;
}

void DataGrid::followRecordSet() {
    const int row = model_->activeRow();
    const QModelIndex current =
        (row >= 0 && column_ < columnCount()) ? model_->index(row, column_) : QModelIndex();
    if (view_->selectionModel() != nullptr) {
        view_->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
    if (current.isValid()) {
        view_->scrollTo(current);
    }
    // The view always starts at its first row; the record bar shows the position in the whole set.
    view_->verticalScrollBar()->setValue(0);
    const db::ClientDataSet* ds = dataSet();
    const int count = (ds != nullptr && active()) ? ds->recordCount() : 0;
    // E.g. 50 records give the range 0 to 49; a negative record index shows as 0.
    recordBar_->setRange(0, std::max(0, count - 1));
    recordBar_->setPageStep(visibleRowCount());
    recordBar_->setValue(count > 0 ? std::max(0, ds->recordIndex()) : 0);
    view_->viewport()->update();
    view_->verticalHeader()->viewport()->update();
    updateEditors();
}

void DataGrid::updateEditors() {
    if (cellEditor_ == nullptr) {
        return;  // still being built
    }
    const int row = model_->activeRow();
    const GridColumn* c = columnAt(column_);
    // Editors appear only while the focus is inside the grid, on an active row with an existing
    // column of an active set.
    const bool shown = entered_ && row >= 0 && c != nullptr && active();
    for (int i = 0; i < columnCount(); ++i) {
        DropDownEdit* editor = model_->column(i).editor;
        if (editor == nullptr) {
            continue;
        }
        if (shown && i == column_) {
            editor->setGeometry(cellRect(row, column_));
            if (editor->isHidden()) {
                // Text whose write failed waits for the editor's return; else the field's text.
                if (!editor->isModified()) {
                    editor->loadText();
                }
                editor->show();
            }
            editor->raise();
        } else if (!editor->isHidden()) {
            const QWidget* focus = QApplication::focusWidget();
            // The focus moves to the view first, so hiding the editor does not leave the window
            // without a focus.
            if (focus == editor || editor->isAncestorOf(focus)) {
                view_->setFocus(Qt::OtherFocusReason);
            }
            editor->closeUp(false);
            editor->hide();
        }
    }
    // The plain cell editor is used only in editor mode and only on a text cell.
    if (shown && editorMode_ && c->isTextCell()) {
        const int record = model_->recordOf(row);
        // A new cell reloads the editor and selects everything; the same cell reloads only text
        // the user has not changed.
        if (record != editorRecord_ || column_ != editorColumn_) {
            loadCellEditor(true);
        } else if (!cellEditor_->isModified()) {
            loadCellEditor(false);
        }
        cellEditor_->setGeometry(cellRect(row, column_));
        cellEditor_->show();
        cellEditor_->raise();
    } else if (!cellEditor_->isHidden()) {
        if (QApplication::focusWidget() == cellEditor_) {
            view_->setFocus(Qt::OtherFocusReason);
        }
        cellEditor_->hide();
        // Text still pending (its write failed) waits for the editor's return to this cell.
        if (!cellEditor_->isModified()) {
            editorRecord_ = -1;
        }
    }
}

// Does nothing without an active row or a current column.
void DataGrid::loadCellEditor(bool selectAll) {
    const int row = model_->activeRow();
    const GridColumn* c = columnAt(column_);
    if (row < 0 || c == nullptr) {
        return;
    }
    const db::Field* f = c->field;
    const bool text = f != nullptr && f->dataType() == db::FieldType::String;
    // String fields limit the input to the field's size; other fields get 0.
    cellEditor_->filter().setByteLimit(text ? f->size() : 0);
    if (f != nullptr && f->dataType() == db::FieldType::Float) {
        // Float fields accept only number characters with the set's own decimal separator.
        cellEditor_->filter().setAccept(
            InsertionFilter::numberCharacters(f->dataSet().formatSettings().decimalSeparator));
    } else {
        cellEditor_->filter().setAccept(nullptr);
    }
    // The editor aligns its text as the column does (a number to the right).
    cellEditor_->setAlignment((c->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    const QString value = model_->cellText(row, column_);
    if (value != cellEditor_->text()) {
        cellEditor_->setText(value);
    }
    cellEditor_->setModified(false);
    // Remembering the record and the column ties the text to its cell, so writePending writes to
    // editorColumn_ even after column_ has moved.
    editorRecord_ = model_->recordOf(row);
    editorColumn_ = column_;
    if (selectAll) {
        cellEditor_->selectAll();
    }
}

// ---- the cell editor ------------------------------------------------------------------------

bool DataGrid::cellEditorShown() const {
    return !cellEditor_->isHidden();
}

// Does nothing unless the shown editor holds changed text for a column that has a field.
void DataGrid::writePending() {
    if (!cellEditorShown() || !cellEditor_->isModified()) {
        return;
    }
    GridColumn* c = columnAt(editorColumn_);
    if (c == nullptr || c->field == nullptr) {
        return;
    }
    // When the set refuses to edit, the typed text is replaced by the field's value.
    if (!link_->edit()) {
        loadCellEditor(false);
        return;
    }
    c->field->setAsString(cellEditor_->textBytes());
    // The text is read back from the field, so the editor shows the value as the field stored it.
    const QString value = Cp950::toUnicode(c->field->asString());
    if (value != cellEditor_->text()) {
        cellEditor_->setText(value);
    }
    cellEditor_->setModified(false);
}

void DataGrid::showCellEditor(bool focus) {
    editorMode_ = true;
    updateEditors();
    if (focus && cellEditorShown()) {
        cellEditor_->setFocus(Qt::OtherFocusReason);
    }
}

void DataGrid::hideCellEditor() {
    editorMode_ = false;
    updateEditors();
}

bool DataGrid::startEdit() {
    return link_->edit();
}

// False for a missing column or one that cannot be changed; otherwise it depends on the set
// entering edit.
bool DataGrid::canEditModify() {
    const GridColumn* c = columnAt(column_);
    if (c == nullptr || !c->canModify()) {
        return false;
    }
    return link_->edit();
}

// ---- the focus ------------------------------------------------------------------------------

void DataGrid::focusChanged(QWidget* old, QWidget* now) {
    // A pop-up list or a message box does not take the focus out of the grid.
    if (now == nullptr || now->window() != window()) {
        return;
    }
    // A drop-down editor that loses the focus within this window writes its text.
    for (int i = 0; i < columnCount(); ++i) {
        DropDownEdit* editor = model_->column(i).editor;
        if (editor != nullptr && old != nullptr && (old == editor || editor->isAncestorOf(old)) &&
            !(now == editor || editor->isAncestorOf(now))) {
            editorLeft(editor);
        }
    }
    // Entering and leaving switch only on a change of state, so moves within the grid do nothing.
    if (inside(now) && !entered_) {
        gridEntered();
    } else if (!inside(now) && entered_) {
        gridLeft();
    }
    view_->viewport()->update();
}

void DataGrid::gridEntered() {
    entered_ = true;
    updateEditors();
}

void DataGrid::gridLeft() {
    entered_ = false;
    // An untouched insert is cancelled, otherwise the pending text is written. On an error editor
    // mode stays on, so the cell editor keeps its text, and the error is shown afterwards with the
    // focus sent back to it.
    std::string error;
    try {
        if (insertUntouched()) {
            dataSet()->Cancel();
        } else {
            writePending();
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error.empty()) {
        editorMode_ = false;
    }
    updateEditors();
    if (!error.empty()) {
        showLaterAndFocus(error, editorMode_ ? static_cast<QWidget*>(cellEditor_) : view_);
    }
}

// A write error is shown once the focus move is over, and the focus then goes back to this editor.
void DataGrid::editorLeft(DropDownEdit* editor) {
    try {
        editor->writeText();
    } catch (const std::exception& e) {
        showLaterAndFocus(e.what(), editor);
    }
}

// The error of a write made while the focus moved is shown once the move is over; then the focus
// returns to where the text was.
void DataGrid::showLaterAndFocus(const std::string& message, QWidget* back) {
    // QPointer lets the queued call notice that the grid or the target was destroyed before it
    // runs.
    QPointer<QWidget> target = back;
    QPointer<DataGrid> self = this;
    QMetaObject::invokeMethod(
        this,
        [message, target, self] {
            guarded([&] { throw db::Error(message); });
            if (!self) {
                return;
            }
            // The window may get its activation back only later: the grid counts as entered
            // now, so that the editor is there to take the focus.
            self->view_->setFocus(Qt::OtherFocusReason);
            if (!self->entered_) {
                self->gridEntered();
            }
            // The target gets the focus only if it still exists, is not the view and is visible.
            if (target && target != self->view_ && !target->isHidden()) {
                target->setFocus(Qt::OtherFocusReason);
            }
        },
        Qt::QueuedConnection);
}

}  // namespace plusitem::ui
