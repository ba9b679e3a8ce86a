#include "plusitem/data/AccountSearch.h"

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/Cp950Bytes.h"

namespace plusitem::data {

std::optional<int> AccountSearch::byPrefix(const db::Field& accNo, const std::string& text) {
    const db::ClientDataSet& list = accNo.dataSet();
    for (int i = 0; i < list.recordCount(); ++i) {
        if (db::Cp950Bytes::startsWithIgnoringCase(accNo.textAt(i), text)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<int> AccountSearch::exact(const db::Field& accNo, const std::string& value) {
    const db::ClientDataSet& list = accNo.dataSet();
    for (int i = 0; i < list.recordCount(); ++i) {
        if (accNo.textAt(i) == value) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace plusitem::data
