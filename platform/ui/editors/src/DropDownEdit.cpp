/*
 * A line edit bound to one field of a data set, with a button and a popup list whose contents
 * derived boxes supply through prepareList, listColumnWidths and takeRow. A data link loads the
 * field's text as the record moves or changes, and writes the text back on updateData.
 * enteredText_ keeps the text the box was entered with, so Esc can put it back. Keys go first to
 * the list, then to the grid when the box sits in one and the list is closed, then through the
 * grid's keyPress, and last to editing. A change is allowed only when the field can be modified
 * and the link's edit succeeds.
 */
#include "plusitem/ui/DropDownEdit.h"

#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/DataLink.h"
#include "plusitem/db/Field.h"
#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/DropDownPopup.h"
#include "plusitem/ui/ErrorGuard.h"
#include "plusitem/ui/KeyChar.h"

namespace plusitem::ui {

// The box's link to its field: the text follows the current record; pending text is written
// before a post and dropped before a cancel.
class DropDownEdit::Link : public db::DataLink {
  public:
    explicit Link(DropDownEdit& edit) : edit_(edit) {}
    void activeChanged() override { edit_.loadText(); }
    // Unwritten text survives a data-set change: only an unmodified box reloads.
    void dataSetChanged() override {
        if (!edit_.isModified()) {
            edit_.loadText();
        }
    }
    void dataSetScrolled(int) override { edit_.loadText(); }
    void recordChanged(db::Field* field) override {
        // Reloads for a change with no field or with the box's own field, and only when no text is
        // pending.
        if ((field == nullptr || field == edit_.field()) && !edit_.isModified()) {
            edit_.loadText();
        }
    }
    void updateData() override { edit_.writeText(); }
    void finishEditing() override {
        // When editing ends, the list closes without taking a row and the text stops counting as
        // pending.
        edit_.closeUp(false);
        edit_.setModified(false);
    }

  private:
    DropDownEdit& edit_;
};

DropDownEdit::DropDownEdit(QWidget* parent)
    : LimitedLineEdit(parent),
      link_(std::make_unique<Link>(*this)),
      button_(new QToolButton(this)) {
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setArrowType(Qt::DownArrow);
    button_->setCursor(Qt::ArrowCursor);
    // The popup hands its key presses back through listKey, so keys typed while the list has the
    // keyboard still reach handleKey.
    popup_ = new DropDownPopup(*this, *button_, [this](QKeyEvent* event) { listKey(event); });
    // The button toggles: a click on an open list closes it without taking a row, and a closed one
    // gets the focus before opening so that typing lands in the box.
    connect(button_, &QToolButton::clicked, this, [this] {
        guarded([this] {
            if (listVisible()) {
                closeUp(false);
                return;
            }
            if (!hasFocus()) {
                setFocus(Qt::MouseFocusReason);
            }
            dropDown();
        });
    });
    // A clicked row is highlighted first, so closeUp takes that row.
    connect(popup_, &DropDownPopup::rowClicked, this, [this](int row) {
        guarded([this, row] {
            popup_->setCurrentRow(row);
            closeUp(true);
        });
    });
    placeButton();
}

DropDownEdit::~DropDownEdit() = default;

void DropDownEdit::setDataSource(db::DataSource* source) {
    link_->setDataSource(source);
    loadText();
}

db::DataSource* DropDownEdit::dataSource() const {
    return link_->dataSource();
}

void DropDownEdit::setDataField(const QString& fieldName) {
    fieldName_ = fieldName;
    loadText();
}

db::Field* DropDownEdit::field() const {
    db::ClientDataSet* ds = link_->dataSet();
    // The field is looked up by name on each call; no data set, an empty name or an unknown field
    // gives null, and every caller checks for it.
    return (ds != nullptr && !fieldName_.isEmpty()) ? ds->findField(fieldName_.toStdString())
                                                    : nullptr;
}

void DropDownEdit::attachToGrid(EditorHost* grid, QWidget* viewport, const QFont& font) {
    grid_ = grid;
    setParent(viewport);
    setFrame(false);
    setFont(font);
    // Inside the grid the box is reached through the grid, never by the focus chain.
    setFocusPolicy(Qt::ClickFocus);
    hide();
}

bool DropDownEdit::listVisible() const {
    return popup_->isVisible();
}

void DropDownEdit::dropDown() {
    // An open list stays as it is, and a prepareList that returns false leaves the list closed.
    if (listVisible() || !prepareList()) {
        return;
    }
    popup_->open(listColumnWidths(), dropDownCount_);
}

void DropDownEdit::closeUp(bool take) {
    if (!listVisible()) {
        return;
    }
    const int row = popup_->currentRow();
    popup_->hide();
    // A take happens only when a row is highlighted; -1 takes nothing.
    if (take && row >= 0) {
        takeRow(row);
    }
}

QList<int> DropDownEdit::listColumnWidths() const {
    return {width()};
}

void DropDownEdit::updateLimit() {
    const db::Field* f = field();
    const bool text = f != nullptr && f->dataType() == db::FieldType::String;
    // A string field limits input to its size in code page 950 bytes; other types get 0, which
    // means no limit.
    filter().setByteLimit(text ? f->size() : 0);
    if (f != nullptr && f->dataType() == db::FieldType::Float) {
        // A float field accepts only digits, signs, exponent letters and the data set's decimal
        // separator.
        filter().setAccept(
            InsertionFilter::numberCharacters(f->dataSet().formatSettings().decimalSeparator));
    } else {
        filter().setAccept(nullptr);
    }
}

QString DropDownEdit::fieldText() const {
    const db::Field* f = field();
    // With no field or an inactive link the box shows empty text.
    return (f != nullptr && link_->active()) ? Cp950Text::toUnicode(f->asString()) : QString();
}

void DropDownEdit::loadText() {
    updateLimit();
    const QString value = fieldText();
    if (value != text()) {
        setText(value);
    }
    // Loading makes the text match the field, so it no longer counts as modified.
    setModified(false);
    // Loaded while the focus is elsewhere: that is the text the box is entered with next.
    if (!hasFocus()) {
        enteredText_ = value;
    }
}

void DropDownEdit::writeText() {
    db::Field* f = field();
    if (f == nullptr || !link_->active()) {
        return;
    }
    // Compared with the field rather than trusting the modified flag: text put back by Esc is
    // not "modified", yet it must replace an account taken from the list meanwhile.
    if (text() == fieldText()) {
        setModified(false);
        return;
    }
    // If the record can't be edited, the field's text is loaded back and the typed text is
    // dropped.
    if (!link_->edit()) {
        loadText();
        return;
    }
    f->setAsString(textBytes());
    // Reloading after the write shows what the field now holds and clears the modified flag.
    loadText();
}

// Puts back the text the box was entered with, on Esc in the list or in a grid.
void DropDownEdit::restoreEnteredText() {
    if (text() != enteredText_) {
        setText(enteredText_);
    }
    // Pending until written: the field's notifications must not load over it.
    setModified(text() != fieldText());
    writeText();
}

bool DropDownEdit::allowChange() {
    const db::Field* f = field();
    if (f == nullptr || !f->canModify()) {
        return false;
    }
    // A change is allowed only when the link's edit call succeeds.
    return link_->edit();
}

void DropDownEdit::keyPressEvent(QKeyEvent* event) {
    guarded([&] { handleKey(event); });
    event->accept();
}

// Keys from the open popup take the same path as keys typed in the box.
void DropDownEdit::listKey(QKeyEvent* event) {
    guarded([&] { handleKey(event); });
    event->accept();
}

bool DropDownEdit::holdsUserTyping() const {
    // Any sign of the user's work counts: the modified or worked-in flag, or text that differs
    // from the entered text or from the field.
    return isModified() || workedIn() || text() != enteredText_ || text() != fieldText();
}

bool DropDownEdit::leavesToOwner(const QKeyEvent* event) const {
    // Outside a grid no key leaves; inside one, a list key goes to the grid only while the box
    // holds no user typing.
    return grid_ != nullptr && !holdsUserTyping() && grid_->isListKey(event);
}

void DropDownEdit::handleKey(QKeyEvent* event) {
    // The filter is refreshed from the field before any typing is checked.
    updateLimit();
    if (listKeyDown(event)) {
        return;
    }
    // Grid keys are taken only while the list is closed; an open list keeps Up, Down, Tab and Esc
    // for itself.
    if (!listVisible() && grid_ && gridKeyDown(event)) {
        return;
    }
    const QChar typed = KeyChar::of(event);
    QChar key = typed;
    if (!key.isNull() && grid_) {
        grid_->keyPress(key);
    }
    if (typed == QLatin1Char('\r')) {
        // The grid has queued its Tab; an open list takes its highlighted item and keeps the
        // focus here, and the Tab then moves on.
        closeUp(true);
        return;
    }
    // Tab and Esc characters, and characters the grid swallowed, are not edited.
    if (typed == QLatin1Char('\t') || typed == QChar(0x1B) || (!typed.isNull() && key.isNull())) {
        return;
    }
    const bool open = listVisible();
    if (key != typed) {
        QKeyEvent changed(QEvent::KeyPress, event->key(), event->modifiers(), QString(key));
        editKey(&changed);
    } else {
        editKey(event);
    }
    // Typing reports to the subclass only when the list was already open before the key.
    if (open && KeyChar::isTyping(typed)) {
        typedWhileOpen();
    }
}

bool DropDownEdit::listKeyDown(QKeyEvent* event) {
    const auto mods = event->modifiers();
    if (event->key() == Qt::Key_F4 || listVisible() ||
        ((mods & Qt::AltModifier) &&
         (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up))) {
        setWorkedIn(true);  // choosing from the list is the user's work as typing is
    }
    const bool alt = mods & Qt::AltModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const int key = event->key();
    if (key == Qt::Key_F4 && alt && !ctrl && listVisible()) {
        // The open list has the keyboard, so the window's own Alt+F4 does not see the key:
        // the list closes, and the window closes as it would without it.
        closeUp(false);
        window()->close();
        return true;
    }
    // F4 alone, or Alt with Up or Down, toggles the list, and closing this way takes the
    // highlighted row.
    if ((key == Qt::Key_F4 && !alt && !ctrl) ||
        (alt && (key == Qt::Key_Down || key == Qt::Key_Up))) {
        if (listVisible()) {
            closeUp(true);
        } else {
            dropDown();
        }
        return true;
    }
    if (!listVisible()) {
        return false;
    }
    switch (key) {
        case Qt::Key_Up:
            popup_->moveCurrent(-1);
            return true;
        case Qt::Key_Down:
            popup_->moveCurrent(1);
            return true;
        case Qt::Key_PageUp:
            // Page keys move by the rows shown: with 8 rows shown, from row 3 PageDown lands on
            // row 11, clamped to the last row.
            popup_->moveCurrent(-popup_->shownRows());
            return true;
        case Qt::Key_PageDown:
            popup_->moveCurrent(popup_->shownRows());
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Tab takes the highlighted row before the focus moves on, through the grid or the
            // focus chain; Backtab and Shift+Tab move back.
            closeUp(true);
            if (grid_) {
                grid_->handOver(this, event);
            } else {
                focusNextPrevChild(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
            }
            return true;
        case Qt::Key_Escape:
            // Esc closes without taking and lets the subclass undo what browsing the list changed.
            closeUp(false);
            listCancelled();
            return true;
        default:
            return false;
    }
}

bool DropDownEdit::gridKeyDown(QKeyEvent* event) {
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                            Qt::AltModifier | Qt::MetaModifier);
    const bool alt = mods & Qt::AltModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (alt) {
                return false;
            }
            grid_->handOver(this, event);
            return true;
        case Qt::Key_Insert:
            if (mods) {
                return false;
            }
            grid_->handOver(this, event);
            return true;
        case Qt::Key_Delete:
            if (!ctrl) {
                return false;
            }
            grid_->handOver(this, event);
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (alt || ctrl) {
                return false;
            }
            grid_->handOver(this, event);
            return true;
        case Qt::Key_Escape:
            // Esc with nothing to undo goes to the grid; otherwise the first Esc only restores the
            // entered text and hands the focus back.
            if (text() == enteredText_ && text() == fieldText()) {
                grid_->handOver(this, event);
            } else {
                restoreEnteredText();
                grid_->returnFocus(this);
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (ctrl && !alt) {
                grid_->handOver(this, event);  // the grid's save key
                return true;
            }
            // The key-down of Enter returns the focus to the grid, writing the text; the
            // character then reaches the grid's key-press handling.
            grid_->returnFocus(this);
            return false;
        default:
            return false;
    }
}

void DropDownEdit::focusInEvent(QFocusEvent* event) {
    LimitedLineEdit::focusInEvent(event);
    // Coming back from a list or a message box, or to text whose write failed, is no entering.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason &&
        !isModified()) {
        // A real entry sets the text Esc restores and starts the worked-in flag afresh.
        enteredText_ = text();
        setWorkedIn(false);
    }
}

void DropDownEdit::resizeEvent(QResizeEvent* event) {
    LimitedLineEdit::resizeEvent(event);
    placeButton();
}

void DropDownEdit::changeEvent(QEvent* event) {
    LimitedLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The popup follows the box's font so that its rows match.
        popup_->setFont(font());
    }
}

void DropDownEdit::placeButton() {
    // The button is one scroll bar wide but no wider than half the box, and at least 8: in a
    // 30-pixel box with a 17-pixel extent it gets min(17, 15) = 15.
    const int w = std::min(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this),
                           std::max(8, width() / 2));
    button_->setGeometry(width() - w, 0, w, height());
    // The right margin keeps the text from running under the button.
    setTextMargins(0, 0, w, 0);
}

}  // namespace plusitem::ui
