#include "plusitem/db/RecordFinder.h"

#include <utility>

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/Cp950Bytes.h"

namespace plusitem::db {

RecordFinder::RecordFinder(const ClientDataSet& dataSet, std::vector<const Field*> prefixFields,
                           std::vector<const Field*> containsFields)
    : dataSet_(dataSet),
      prefixFields_(std::move(prefixFields)),
      containsFields_(std::move(containsFields)) {}

bool RecordFinder::matches(int record, const std::string& text) const {
    for (const Field* f : prefixFields_) {
        if (Cp950Bytes::startsWithIgnoringCase(dataSet_.storedTextAt(record, *f), text)) {
            return true;
        }
    }
    for (const Field* f : containsFields_) {
        if (Cp950Bytes::containsIgnoringCase(dataSet_.storedTextAt(record, *f), text)) {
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
    const int step = direction == Direction::Forward ? 1 : -1;
    for (int i = 0; i < count; ++i) {
        const int at = from + step * i;
        const int r = (at % count + count) % count;
        if (matches(r, text)) {
            return Found{r, at < 0 || at >= count};
        }
    }
    return std::nullopt;
}

}  // namespace plusitem::db
