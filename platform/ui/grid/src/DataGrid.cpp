/*
 * Builds the data grid from a table view, model, delegate, cell editor, record scroll bar and find
 * line, and keeps it in step with its record set. A Link receives the record set's notices and
 * turns them into model refreshes or calls to dataChanged. dataChanged rereads the model and then
 * calls syncView, which runs followRecordSet: that sets the view's current cell, pins the view's
 * own vertical scroll, sets the record bar from the cursor and places the editors. The column,
 * control and data-source setters each call buildColumns, so they may come in any order.
 */
#include "plusitem/ui/DataGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/DataLink.h"
#include "plusitem/db/DataSource.h"
#include "plusitem/db/Field.h"
#include "plusitem/ui/CellEditor.h"
#include "plusitem/ui/DropDownEdit.h"
#include "plusitem/ui/ErrorGuard.h"
#include "plusitem/ui/FindLine.h"
#include "plusitem/ui/GridDelegate.h"
#include "plusitem/ui/GridModel.h"
#include "plusitem/ui/GridPicture.h"
#include "plusitem/ui/GridView.h"

namespace plusitem::ui {

// The grid's link to its record set.
class DataGrid::Link : public db::DataLink {
  public:
    explicit Link(DataGrid& grid) : grid_(grid) {}
    // On opening or closing the record set, the model is pointed at the link's data set anew
    // before the whole window is reread.
    void activeChanged() override {
        grid_.model_->setDataSet(dataSet());
        grid_.dataChanged();
    }
    // Only the current row is refreshed, since the record set's state shows in that row's
    // indicator.
    void stateChanged() override { grid_.model_->refreshRow(grid_.model_->activeRow()); }
    void dataSetChanged() override {
        // The grow anchor survives only a change made while the grid itself resizes; any other
        // change drops it (-1).
        if (!grid_.resizing_) {
            grid_.anchorFirst_ = -1;
        }
        // Rows taken in above the current one move it without a move of the user's (every move
        // writes the editor's text first): text typed in its cell stays as typed.
        if (grid_.cellEditorShown() && grid_.cellEditor_->isModified() &&
            grid_.editorRecord_ >= 0 && grid_.dataSet() != nullptr) {
            // For example, with the editor loaded for record 5 and two records taken in above it,
            // the cursor's index is now 7, and editorRecord_ follows it to 7.
            grid_.editorRecord_ = grid_.dataSet()->recordIndex();
        }
        grid_.dataChanged();
    }
    // A scroll moves the window's first record, so the anchor no longer holds; the distance is
    // unused because the whole window is reread.
    void dataSetScrolled(int) override {
        grid_.anchorFirst_ = -1;
        grid_.dataChanged();
    }
    void recordChanged(db::Field* field) override { grid_.recordChanged(field); }
    void layoutChanged() override { grid_.view_->viewport()->update(); }
    // When the record set asks for the controls' data, the cell editor's pending text is written
    // into its field.
    void updateData() override { grid_.writePending(); }
    // Once the record set ends an edit, the editor's text counts as untouched, so recordChanged
    // may again replace it with the field's text.
    void finishEditing() override { grid_.cellEditor_->setModified(false); }
    // Returns false when no column shows the field (names compared ignoring case). Otherwise it
    // makes that column current, follows the record set, takes the focus into the view unless
    // something of the grid already has it, and marks the cell for retyping.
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
        // The cell is kept by record index rather than by row, because the window may scroll
        // before the key comes.
        grid_.retypeRecord_ = grid_.model_->recordOf(grid_.model_->activeRow());
        grid_.retypeColumn_ = column;
        if (grid_.cellEditorShown()) {
            // A shown editor is reloaded with its whole text selected, so the first key replaces
            // it.
            grid_.loadCellEditor(true);
        }
        return true;
    }

  private:
    DataGrid& grid_;
};

DataGrid::DataGrid(QWidget* parent)
    : QFrame(parent),
      link_(std::make_unique<Link>(*this)),
      view_(new GridView(*this, this)),
      model_(new GridModel(this)),
      cellEditor_(nullptr),
      recordBar_(new QScrollBar(Qt::Vertical, this)) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    view_->setModel(model_);
    auto* delegate = new GridDelegate(view_);
    // The highlight falls on the current record's row in the current column, and only while the
    // focus is inside the grid.
    delegate->setHighlighted([this](const QModelIndex& index) {
        return index.row() == model_->activeRow() && index.column() == column_ && hasFocusInside();
    });
    view_->setItemDelegate(delegate);
    // Focus given to the grid goes to the view, which hands every key on to the grid.
    setFocusProxy(view_);
    // The cell editor is a child of the view's viewport, the same coordinates cellRect returns, so
    // a cell's rectangle places it directly.
    cellEditor_ = new CellEditor(*this, view_->viewport());

    recordBar_->setFocusPolicy(Qt::NoFocus);
    // With tracking off, the bar reports a drag's value only on release. Each action goes to
    // recordBarAction, and followRecordSet sets the bar's range and value from the record set.
    recordBar_->setTracking(false);
    recordBar_->setRange(0, 0);
    connect(recordBar_, &QScrollBar::actionTriggered, this, &DataGrid::recordBarAction);

    QHeaderView* titles = view_->horizontalHeader();
    // Resizing or moving a column by mouse shifts the cells, so the editors are placed anew.
    connect(titles, &QHeaderView::sectionResized, this, [this] { updateEditors(); });
    connect(titles, &QHeaderView::sectionMoved, this, [this] { updateEditors(); });
    // Focus changes are watched application-wide so that the grid notices the focus leaving it for
    // any widget.
    connect(qApp, &QApplication::focusChanged, this, &DataGrid::focusChanged);
    findLine_ = new FindLine(this);
    findLine_->setOnSearch([this](const QString& text, FindLine::Ask ask) {
        // The Ask value is passed as an int: Here 0, Next 1, Previous 2.
        guarded([&] { find(text, static_cast<int>(ask)); });
    });
    findLine_->setOnClose([this] {
        // Closing the find line gives its room back to the view and returns the focus there.
        layOutParts();
        view_->setFocus(Qt::OtherFocusReason);
    });
    addListKeys();
    applyFonts();
}

DataGrid::~DataGrid() {
    // The children go after this destructor, and their going moves the focus: nothing of that
    // may reach the grid any more.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(view_->horizontalHeader(), nullptr, this, nullptr);
    disconnect(recordBar_, nullptr, this, nullptr);
    link_->setDataSource(nullptr);
}

// ---- settings -------------------------------------------------------------------------------

QHeaderView* DataGrid::indicatorColumn() const {
    return view_->verticalHeader();
}

void DataGrid::setPendingToolTip(const QString& text) {
    model_->setPendingToolTip(text);
}

void DataGrid::setColumnLines(const QStringList& lines) {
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
    model_->setDataSet(dataSet());
    buildColumns();
    updateBufferCount();
}

db::DataSource* DataGrid::dataSource() const {
    return link_->dataSource();
}

void DataGrid::setTitleFont(const QFont& font) {
    titleFont_ = font;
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

bool DataGrid::startEdit() {
    return link_->edit();
}

void DataGrid::setBufferCount(int rows) {
    link_->setBufferCount(rows);
}

int DataGrid::columnCount() const {
    return model_->columnCount();
}

const GridColumn& DataGrid::column(int index) const {
    return model_->column(index);
}

GridColumn* DataGrid::columnAt(int column) {
    if (column < 0 || column >= columnCount()) {
        return nullptr;
    }
    // The index is checked first, so an out-of-range column gives null. The const_cast lets the
    // grid change one of its columns in place through the model's const accessor.
    return const_cast<GridColumn*>(&model_->column(column));
}

int DataGrid::columnIndex(const QString& fieldName) const {
    // The first column whose field name matches, ignoring case, wins.
    for (int i = 0; i < columnCount(); ++i) {
        if (model_->column(i).definition.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

QString DataGrid::currentFieldName() const {
    // A current column past the last one, as after a rebuild with fewer columns, gives an empty
    // name.
    return column_ < columnCount() ? model_->column(column_).definition.fieldName : QString();
}

DropDownEdit* DataGrid::currentEditor() const {
    return column_ < columnCount() ? model_->column(column_).editor : nullptr;
}

void DataGrid::setCurrentColumn(int column) {
    moveColumn(column);
}

int DataGrid::visibleRowCount() const {
    // A viewport 95 high with rows of 20 gives 4 rows; a viewport lower than one row still gives
    // 1.
    const int rowHeight = std::max(1, view_->verticalHeader()->defaultSectionSize());
    return std::max(1, view_->viewport()->height() / rowHeight);
}

bool DataGrid::inside(const QWidget* widget) const {
    // A null widget never counts.
    return widget != nullptr && (widget == view_ || isAncestorOf(widget));
}

bool DataGrid::hasFocusInside() const {
    return inside(QApplication::focusWidget());
}

QRect DataGrid::cellRect(int row, int column) const {
    // A row or column out of range gives a null rectangle.
    if (row < 0 || row >= model_->rowCount() || column < 0 || column >= columnCount()) {
        return QRect();
    }
    return view_->visualRect(model_->index(row, column));
}

int DataGrid::columnWidthFor(int column) const {
    const ColumnDefinition& def = model_->column(column).definition;
    // A width given for the field wins. Otherwise the result is the wider of the data width
    // (display width in the grid's font) and the title width (in the title font, or in the grid's
    // font until a title font is set).
    for (const auto& [field, width] : givenWidths_) {
        if (field.compare(def.fieldName, Qt::CaseInsensitive) == 0) {
            return width;
        }
    }
    const QFont titles = titleFontSet_ ? titleFont_ : font();
    return std::max(ColumnDefinition::dataWidth(def.displayWidth, font()),
                    ColumnDefinition::titleWidth(def.title, titles));
}

std::vector<std::pair<QString, int>> DataGrid::columnWidths() const {
    std::vector<std::pair<QString, int>> widths;
    const QHeaderView* titles = view_->horizontalHeader();
    for (int i = 0; i < columnCount(); ++i) {
        // Sizes are read by logical index, so a column the user moved still reports under its own
        // field, in definition order.
        widths.emplace_back(model_->column(i).definition.fieldName, titles->sectionSize(i));
    }
    return widths;
}

void DataGrid::setColumnWidths(const std::vector<std::pair<QString, int>>& widths) {
    // The new set replaces the old one entirely and is kept, so a later font change applies it
    // again.
    givenWidths_ = widths;
    applyColumnWidths();
}

void DataGrid::holdPainting(bool hold) {
    // A picture is taken only while the grid is visible and none is held; holding while hidden
    // takes none, and paintingHeld stays false. Deleting the cover nulls the QPointer, and update
    // repaints the grid from its record set.
    if (hold && !held_ && isVisible()) {
        held_ = new GridPicture(*this);
    } else if (!hold && held_) {
        delete held_;
        update();
    }
}

void DataGrid::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    layOutParts();
}

void DataGrid::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // A font change alters the data widths and the row height, so widths, buffered rows and the
    // editors' places are recomputed, in that order.
    if (event->type() == QEvent::FontChange) {
        applyFonts();
        applyColumnWidths();
        updateBufferCount();
        updateEditors();
    }
}

// ---- following the record set ---------------------------------------------------------------

void DataGrid::dataChanged() {
    // The model rereads the window first, because followRecordSet reads the active row from it.
    model_->refresh();
    syncView();
}

void DataGrid::recordChanged(db::Field* field) {
    // The cell editor takes the field's new text only when nothing was typed in it and the change
    // touches the current column's field or the whole record (null field). An equal text is not
    // set again.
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
    // For example, a first pass whose focus move writes text calls syncView, which only sets
    // resyncPending_; a second pass then follows the new state, and the loop ends on a pass that
    // requests nothing.
    do {
        resyncPending_ = false;
        followRecordSet();
    } while (resyncPending_);
    syncing_ = false;
}

void DataGrid::followRecordSet() {
    const int row = model_->activeRow();
    // There is no current index when there is no current row or the current column lies past the
    // columns.
    const QModelIndex current =
        (row >= 0 && column_ < columnCount()) ? model_->index(row, column_) : QModelIndex();
    if (view_->selectionModel() != nullptr) {
        // NoUpdate moves only the current index and leaves the selection alone; the highlight
        // comes from the delegate.
        view_->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
    if (current.isValid()) {
        view_->scrollTo(current);
    }
    // Row 0 is always the window's first record and the record set's window does the vertical
    // scrolling, so the view's own scroll stays at 0.
    view_->verticalScrollBar()->setValue(0);
    const db::ClientDataSet* ds = dataSet();
    // With no data set or an inactive one, the bar has the single position 0.
    const int count = (ds != nullptr && active()) ? ds->recordCount() : 0;
    // With 120 records the range is 0 to 119 and the value is the cursor's record index, or 0 when
    // that index is negative.
    recordBar_->setRange(0, std::max(0, count - 1));
    recordBar_->setPageStep(visibleRowCount());
    recordBar_->setValue(count > 0 ? std::max(0, ds->recordIndex()) : 0);
    view_->viewport()->update();
    // The indicator column is repainted too, since the current row's mark may have moved.
    view_->verticalHeader()->viewport()->update();
    // The editors are placed last, after the view has scrolled to the current cell.
    updateEditors();
}

}  // namespace plusitem::ui
