/*
 * Searches a client data set's stored rows for a text, going once round the whole set from a start
 * index in either direction. A record matches when a prefix field starts with the text or a
 * contains field holds it, both compared by Cp950Bytes ignoring case and width. It also matches
 * when a lookup's key field holds one of the keys that the lookup's keysHolding returns for the
 * text. The result gives the record and whether the search wrapped past an end.
 */
#include "plusitem/db/RecordFinder.h"

#include <utility>

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/Cp950Bytes.h"

namespace plusitem::db {

RecordFinder::RecordFinder(const ClientDataSet& dataSet, std::vector<const Field*> prefixFields,
                           std::vector<const Field*> containsFields, std::vector<Lookup> lookups)
    : dataSet_(dataSet),
      prefixFields_(std::move(prefixFields)),
      containsFields_(std::move(containsFields)),
      lookups_(std::move(lookups)) {}

bool RecordFinder::matches(int record, const std::string& text, const KeySets& keys) const {
    for (const Field* f : prefixFields_) {
        if (Cp950Bytes::startsWithIgnoringCaseAndWidth(dataSet_.storedTextAt(record, *f), text)) {
            return true;
        }
    }
    for (const Field* f : containsFields_) {
        if (Cp950Bytes::containsIgnoringCaseAndWidth(dataSet_.storedTextAt(record, *f), text)) {
            return true;
        }
    }
    for (std::size_t i = 0; i < lookups_.size(); ++i) {
        // A lookup with no keys for this text can match nothing, so it is skipped.
        if (!keys[i].empty() && keys[i].contains(dataSet_.storedTextAt(record, *lookups_[i].key))) {
            return true;
        }
    }
    return false;
}

std::optional<RecordFinder::Found> RecordFinder::find(const std::string& text, int from,
                                                      Direction direction) const {
    const int count = dataSet_.recordCount();
    if (text.empty() || count == 0) {
        return std::nullopt;
    }
    // Key sets are built once per search, so keysHolding runs once per lookup rather than once per
    // record.
    KeySets keys(lookups_.size());
    for (std::size_t i = 0; i < lookups_.size(); ++i) {
        if (lookups_[i].key != nullptr && lookups_[i].keysHolding) {
            for (std::string& key : lookups_[i].keysHolding(text)) {
                keys[i].insert(std::move(key));
            }
        }
    }
    const int step = direction == Direction::Forward ? 1 : -1;
    for (int i = 0; i < count; ++i) {
        const int at = from + step * i;
        // Wraps both ways: with count 5, searching backward from 3, step 4 gives at -1 and record
        // 4, reported as wrapped.
        const int r = (at % count + count) % count;
        if (matches(r, text, keys)) {
            return Found{r, at < 0 || at >= count};
        }
    }
    return std::nullopt;
}

}  // namespace plusitem::db
