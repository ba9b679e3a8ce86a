#include "plusitem/data/ItemWriteHistory.h"

#include <algorithm>

namespace plusitem::data {

using db::ChangeKind;

ItemWriteHistory::ItemWriteHistory(db::ClientDataSet& items, const db::Field& itemId)
    : items_(items), itemId_(itemId) {}

void ItemWriteHistory::written(const db::Change& change) {
    if (pending_ && change.rowId == pending_->rowId) {
        finish(pending_->back, &change);
        return;
    }
    Write w{change.kind, change.oldValues, change.newValues,
            change.kind == ChangeKind::Delete ? change.oldValues : change.newValues};
    done_.push_back(std::move(w));
    undone_.clear();
}

std::optional<ItemWriteHistory::Step> ItemWriteHistory::undo() {
    return replay(true);
}

std::optional<ItemWriteHistory::Step> ItemWriteHistory::redo() {
    return replay(false);
}

std::optional<ItemWriteHistory::Step> ItemWriteHistory::replay(bool back) {
    writePending();
    std::vector<Write>& from = back ? done_ : undone_;
    if (from.empty()) {
        return std::nullopt;
    }
    const Write& w = from.back();
    // The write that takes it back, or does it again, checked against the row as our last write
    // left it.
    ChangeKind kind = w.kind;
    db::PackedRow expected;
    db::PackedRow values;
    switch (w.kind) {
        case ChangeKind::Insert:
            kind = back ? ChangeKind::Delete : ChangeKind::Insert;
            (back ? expected : values) = w.now;
            break;
        case ChangeKind::Delete:
            kind = back ? ChangeKind::Insert : ChangeKind::Delete;
            (back ? values : expected) = w.now;
            break;
        case ChangeKind::Modify: {
            // Only the columns the user's write changed go back (or forward): a column another
            // till changed since, and a keep-mine took, stays as it is.
            expected = w.now;
            std::vector<db::Value> row = w.now.unpack();
            const std::vector<db::Value> was = w.before.unpack();
            const std::vector<db::Value> wrote = w.after.unpack();
            for (std::size_t i = 0; i < row.size() && i < was.size() && i < wrote.size(); ++i) {
                if (!(was[i] == wrote[i])) {
                    row[i] = back ? was[i] : wrote[i];
                }
            }
            values = db::PackedRow::pack(row);
            break;
        }
    }
    Step step{w.kind, idIn(kind == ChangeKind::Delete ? expected : values), true};
    int at = -1;
    if (kind == ChangeKind::Insert) {
        at = placeFor(step.itemId);
    } else {
        at = rowOf(idIn(expected));
        if (at < 0) {
            step.found = false;
            from.pop_back();
            return step;
        }
    }
    pending_ = Pending{items_.putChange(at, kind, expected, std::move(values)), back};
    items_.ApplyUpdates(0);
    if (pending_) {
        // Settled without a write (the database's row taken, or nothing left to change).
        finish(back, nullptr);
    }
    return step;
}

void ItemWriteHistory::finish(bool back, const db::Change* written) {
    pending_.reset();
    std::vector<Write>& from = back ? done_ : undone_;
    std::vector<Write>& to = back ? undone_ : done_;
    if (from.empty()) {
        return;
    }
    Write w = std::move(from.back());
    from.pop_back();
    if (written != nullptr) {
        w.now = written->kind == ChangeKind::Delete ? written->oldValues : written->newValues;
    }
    to.push_back(std::move(w));
}

// A step whose write failed is written first; once written (or no longer pending) it counts.
void ItemWriteHistory::writePending() {
    if (!pending_) {
        return;
    }
    const auto& changes = items_.changeLog().changes();
    const bool inLog = std::any_of(changes.begin(), changes.end(), [this](const db::Change& c) {
        return c.rowId == pending_->rowId;
    });
    if (inLog) {
        items_.ApplyUpdates(0);
    }
    if (pending_) {
        finish(pending_->back, nullptr);
    }
}

std::string ItemWriteHistory::idIn(const db::PackedRow& row) const {
    if (row.empty() || itemId_.columnIndex() < 0) {
        return {};
    }
    return std::string(row.textAt(static_cast<std::size_t>(itemId_.columnIndex())));
}

int ItemWriteHistory::rowOf(const std::string& id) const {
    for (int i = 0; i < items_.recordCount(); ++i) {
        if (items_.storedTextAt(i, itemId_) == id) {
            return i;
        }
    }
    return -1;
}

int ItemWriteHistory::placeFor(const std::string& id) const {
    // The rows come in ITEM_ID order: the first row whose ID sorts after it.
    for (int i = 0; i < items_.recordCount(); ++i) {
        if (items_.storedTextAt(i, itemId_) > id) {
            return i;
        }
    }
    return items_.recordCount();
}

}  // namespace plusitem::data
