#include "plusitem/data/ItemWriteHistory.h"

#include <algorithm>

namespace plusitem::data {

using db::ChangeKind;

ItemWriteHistory::ItemWriteHistory(db::ClientDataSet& items, const db::Field& itemId)
    : items_(items), itemId_(itemId) {}

void ItemWriteHistory::written(const db::Change& change) {
    if (pending_ && change.rowId == pending_->rowId) {
        finish(&change);
        return;
    }
    // A write of the user's: it ends what could be done again, all but a step whose own change
    // is still pending (it counts once written).
    std::erase_if(undone_, [this](const Write& w) { return !isPending(w); });
    if (change.kind == ChangeKind::Insert ||
        (change.kind == ChangeKind::Modify && idIn(change.oldValues) != idIn(change.newValues))) {
        placedByUser_.insert(change.rowId);
    }
    done_.push_back(Write{nextSerial_++, change.kind, change.oldValues, change.newValues,
                          change.kind == ChangeKind::Delete ? change.oldValues : change.newValues});
}

std::optional<ItemWriteHistory::Step> ItemWriteHistory::undo() {
    return replay(true);
}

std::optional<ItemWriteHistory::Step> ItemWriteHistory::redo() {
    return replay(false);
}

std::optional<ItemWriteHistory::Step> ItemWriteHistory::replay(bool back) {
    std::vector<Write>& from = back ? done_ : undone_;
    if (othersPending()) {
        // Written in one pass with ours, a change of the user's would be taken for our step's
        // (or ours for the user's); and one on the same row would be replaced unasked.
        if (from.empty()) {
            return std::nullopt;
        }
        Step step = stepOf(from.back(), replayOf(from.back(), back));
        step.refused = true;
        return step;
    }
    writePending();
    if (from.empty()) {
        return std::nullopt;
    }
    Replay r = replayOf(from.back(), back);
    Step step = stepOf(from.back(), r);
    int at = -1;
    if (r.kind == ChangeKind::Insert) {
        at = placeFor(step.itemId);
    } else {
        at = rowOf(idIn(r.expected));
        if (at < 0) {
            step.found = false;
            from.pop_back();
            return step;
        }
    }
    const std::uint64_t serial = from.back().serial;
    pending_ = Pending{items_.putChange(at, r.kind, r.expected, std::move(r.values)), serial, back};
    items_.ApplyUpdates(0);
    if (pending_) {
        // Settled without a write (the database's row taken, or nothing left to change).
        finish(nullptr);
    }
    return step;
}

// The write that takes it back, or does it again, checked against the row as our last write
// left it.
ItemWriteHistory::Replay ItemWriteHistory::replayOf(const Write& w, bool back) const {
    Replay r;
    r.kind = w.kind;
    switch (w.kind) {
        case ChangeKind::Insert:
            r.kind = back ? ChangeKind::Delete : ChangeKind::Insert;
            (back ? r.expected : r.values) = w.now;
            break;
        case ChangeKind::Delete:
            r.kind = back ? ChangeKind::Insert : ChangeKind::Delete;
            (back ? r.values : r.expected) = w.now;
            break;
        case ChangeKind::Modify: {
            // Only the columns the user's write changed go back (or forward): a column another
            // till changed since, and a keep-mine took, stays as it is.
            r.expected = w.now;
            std::vector<db::Value> row = w.now.unpack();
            const std::vector<db::Value> was = w.before.unpack();
            const std::vector<db::Value> wrote = w.after.unpack();
            for (std::size_t i = 0; i < row.size() && i < was.size() && i < wrote.size(); ++i) {
                if (!(was[i] == wrote[i])) {
                    row[i] = back ? was[i] : wrote[i];
                }
            }
            r.values = db::PackedRow::pack(row);
            break;
        }
    }
    return r;
}

// The step names the item its write goes to (a delete: the row it takes away).
ItemWriteHistory::Step ItemWriteHistory::stepOf(const Write& w, const Replay& r) const {
    return Step{w.kind, idIn(r.kind == ChangeKind::Delete ? r.expected : r.values)};
}

// The pending step moves, wherever it stands in its list: writes of other rows may have come on
// top of it meanwhile.
void ItemWriteHistory::finish(const db::Change* written) {
    const Pending p = *pending_;
    pending_.reset();
    std::vector<Write>& from = p.back ? done_ : undone_;
    std::vector<Write>& to = p.back ? undone_ : done_;
    const auto it = std::find_if(from.begin(), from.end(),
                                 [&p](const Write& w) { return w.serial == p.serial; });
    if (it == from.end()) {
        return;
    }
    Write w = std::move(*it);
    from.erase(it);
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
        finish(nullptr);
    }
}

bool ItemWriteHistory::othersPending() const {
    const auto& changes = items_.changeLog().changes();
    return std::any_of(changes.begin(), changes.end(), [this](const db::Change& c) {
        return !pending_ || c.rowId != pending_->rowId;
    });
}

bool ItemWriteHistory::isPending(const Write& w) const {
    return pending_ && pending_->serial == w.serial;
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
    // The rows come in ITEM_ID order, all but those whose code the user set: before the first of
    // the others whose ID sorts after it.
    for (int i = 0; i < items_.recordCount(); ++i) {
        if (placedByUser_.count(items_.rowIdAt(i)) == 0 && items_.storedTextAt(i, itemId_) > id) {
            return i;
        }
    }
    return items_.recordCount();
}

}  // namespace plusitem::data
