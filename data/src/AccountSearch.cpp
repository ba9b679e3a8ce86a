/*
 * Three lookups over the records of the data set that the account-number field belongs to.
 * byPrefix and exact scan the records in order and return the index of the first match, or none.
 * byName builds one number-to-name map from the records and the known map, with the known map
 * winning on a shared number. It then returns, in number order, each number whose name, cut to
 * nameBytes bytes, contains the text.
 */
#include "plusitem/data/AccountSearch.h"

#include "plusitem/db/ClientDataSet.h"
#include "plusitem/db/Cp950Bytes.h"

namespace plusitem::data {

std::optional<int> AccountSearch::byPrefix(const db::Field& accNo, const std::string& text) {
    const db::ClientDataSet& list = accNo.dataSet();
    for (int i = 0; i < list.recordCount(); ++i) {
        // The first record in data set order wins, even when later records also start with the
        // text.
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

std::vector<std::string> AccountSearch::byName(const db::Field& accNo, const db::Field& accName,
                                               const std::map<std::string, std::string>& known,
                                               const std::string& text, std::size_t nameBytes) {
    std::map<std::string, std::string> names;
    const db::ClientDataSet& list = accNo.dataSet();
    for (int i = 0; i < list.recordCount(); ++i) {
        // emplace keeps the first name read when a number appears on more than one record.
        names.emplace(accNo.textAt(i), accName.textAt(i));
    }
    for (const auto& [number, name] : known) {
        // A known name replaces the record's name for the same number, and a number only in known
        // is added.
        names.insert_or_assign(number, name);
    }
    std::vector<std::string> out;
    for (const auto& [number, name] : names) {
        // The name is cut to nameBytes before matching, so text that lies only past the cut is not
        // found.
        if (db::Cp950Bytes::containsIgnoringCaseAndWidth(db::Cp950Bytes::cut(name, nameBytes),
                                                         text)) {
            out.push_back(number);
        }
    }
    return out;
}

}  // namespace plusitem::data
