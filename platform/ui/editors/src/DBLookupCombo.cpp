/*
 * A drop-down box whose list shows the records of a lookup table. prepareList builds the columns
 * from the definition lines, or from every field when there are none, and opens on the row the
 * exact-find callback gives for the own field's value. Taking a row copies the lookup field's text
 * at that row into the box's own field. Typing while the list is open starts a one-shot timer, and
 * its search highlights the row the prefix-find callback returns for the typed bytes.
 */
#include "plusitem/ui/DBLookupCombo.h"

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/Field.h"
#include "plusitem/ui/ColumnDefinition.h"
#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/DropDownPopup.h"
#include "plusitem/ui/ErrorGuard.h"

namespace plusitem::ui {

DBLookupCombo::DBLookupCombo(QWidget* parent) : DropDownEdit(parent) {
    search_.setSingleShot(true);
    search_.setInterval(searchDelay);
    connect(&search_, &QTimer::timeout, this, [this] { guarded([this] { search(); }); });
    // Closing the list drops a search that has not yet fired.
    connect(popup(), &DropDownPopup::closed, &search_, &QTimer::stop);
}

bool DBLookupCombo::prepareList() {
    if (beforeDropDown_) {
        beforeDropDown_();
    }
    if (table_ == nullptr || !table_->active()) {
        return false;
    }
    shown_.clear();
    for (const QString& line : listLines_) {
        const ColumnDefinition def = ColumnDefinition::parse(line);
        db::Field* f = table_->findField(def.fieldName.toStdString());
        if (f == nullptr) {
            continue;
        }
        // A title that converts to code page 950 becomes the label; otherwise the field keeps its
        // own label.
        const std::string label = Cp950Text::fromUnicode(def.title).value_or(f->displayLabel());
        if (f->displayWidth() != def.displayWidth) {
            f->setDisplayWidth(def.displayWidth);
        }
        if (f->displayLabel() != label) {
            f->setDisplayLabel(label);
        }
        shown_.push_back(f);
    }
    // Without definition lines every field is shown; lines that name no known field are skipped.
    if (listLines_.isEmpty()) {
        for (const auto& f : table_->fields()) {
            shown_.push_back(f.get());
        }
    }
    model_.setSource(table_, shown_);
    popup()->setModel(&model_);
    int row = -1;
    if (const db::Field* own = field(); own != nullptr && findExact_) {
        // No callback or no match gives -1, which clears the highlight.
        row = findExact_(own->asString()).value_or(-1);
    }
    popup()->setCurrentRow(row);
    return true;
}

QList<int> DBLookupCombo::listColumnWidths() const {
    QList<int> widths;
    for (const db::Field* f : shown_) {
        widths.append(ColumnDefinition::dataWidth(f->displayWidth(), font()));
    }
    return widths;
}

void DBLookupCombo::takeRow(int row) {
    db::Field* own = field();
    const db::Field* key =
        table_ != nullptr ? table_->findField(lookupField_.toStdString()) : nullptr;
    // Nothing is taken without an own field, a lookup field in the table, and permission to
    // change.
    if (own == nullptr || key == nullptr || !allowChange()) {
        return;
    }
    own->setAsString(key->textAt(row));
    loadText();
}

void DBLookupCombo::typedWhileOpen() {
    // A pending search is not restarted, so it fires searchDelay after the first key typed while
    // open, not after the last.
    if (!search_.isActive()) {
        search_.start();
    }
}

void DBLookupCombo::listCancelled() {
    restoreEnteredText();
}

void DBLookupCombo::search() {
    if (!listVisible() || !findByPrefix_) {
        return;
    }
    if (const auto row = findByPrefix_(textBytes())) {
        popup()->setCurrentRow(*row);
    }
}

}  // namespace plusitem::ui
