// Moving the client record set's cursor.
#include "plusitem/db/ClientDataSet.h"

#include <algorithm>

namespace plusitem::db {

// ---- moving -------------------------------------------------------------------------------

void ClientDataSet::First() {
    const BusyScope busy(busy_, false);
    checkActive();
    checkBrowseMode();
    if (rows_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    if (current_ != 0) {
        eof_ = false;
    }
    current_ = 0;
    bof_ = true;
    resync();
    notify(DataEvent::DataSetChange);
}

void ClientDataSet::Last() {
    const BusyScope busy(busy_, false);
    checkActive();
    checkBrowseMode();
    if (rows_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    const int last = recordCount() - 1;
    if (current_ != last) {
        bof_ = false;
    }
    current_ = last;
    eof_ = true;
    resync();
    notify(DataEvent::DataSetChange);
}

int ClientDataSet::moveBy(int distance) {
    const BusyScope busy(busy_, false);
    checkActive();
    checkBrowseMode();
    if (distance == 0) {
        return 0;
    }
    int moved = 0;
    if (!rows_.empty()) {
        const int target = std::clamp(current_ + distance, 0, recordCount() - 1);
        moved = target - current_;
    }
    const bool flagsBefore[] = {bof_, eof_};
    if (moved != 0) {
        bof_ = eof_ = false;
    }
    if (moved != distance) {
        (distance > 0 ? eof_ : bof_) = true;  // could not move the whole way
    }
    if (moved != 0) {
        scrollTo(current_ + moved);
    } else if (flagsBefore[0] != bof_ || flagsBefore[1] != eof_) {
        // A move that could not move still tells the controls that it reached the start or end.
        notify(DataEvent::DataSetScroll, nullptr, 0);
    }
    return moved;
}

}  // namespace plusitem::db
