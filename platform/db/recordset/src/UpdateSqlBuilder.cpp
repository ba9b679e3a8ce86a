/*
 * Builds parameterized insert, update, delete and select statements for one table from its column
 * descriptions. Each value gets a placeholder and a parameter, in the order it appears in the
 * text. Updates and deletes find their row by comparing the old values of every comparable column,
 * which leaves out blobs and long text. Names are wrapped in the configured quote string. A static
 * helper pulls the table name out of a select command.
 */
#include "plusitem/db/UpdateSqlBuilder.h"

#include <cctype>

#include "plusitem/db/Error.h"

namespace plusitem::db {

namespace {

// Text and fixed-text columns this wide or wider are left out of row conditions.
constexpr int LongTextBytes = 8191;

// A missing value reads as null, so a short value vector still fills every column.
Value valueAt(const std::vector<Value>& values, std::size_t i) {
    return i < values.size() ? values[i] : Value();
}

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

}  // namespace

UpdateSqlBuilder::UpdateSqlBuilder(std::string table, std::vector<ColumnInfo> columns,
                                   std::string quote)
    : table_(std::move(table)), columns_(std::move(columns)), quote_(std::move(quote)) {}

std::string UpdateSqlBuilder::quoted(const std::string& name) const {
    if (quote_.empty()) {
        return name;
    }
    // A quote character inside a name is written twice, so no name can end the quoting.
    std::string out = quote_;
    // Example with the quote ": the name a"b becomes "a""b".
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, quote_.size(), quote_) == 0) {
            out += quote_;
        }
        out += name[i];
    }
    return out + quote_;
}

bool UpdateSqlBuilder::inRowCondition(const ColumnInfo& column) {
    // Decides which columns identify a row. Blobs never do, text only below LongTextBytes, and
    // every other type always does, so a text column of 10000 bytes is left out.
    switch (column.type) {
        case DataType::TextBlob:
        case DataType::BinaryBlob:
            return false;
        case DataType::Text:
        case DataType::FixedText:
            return column.size < LongTextBytes;
        default:
            return true;
    }
}

void UpdateSqlBuilder::appendRowCondition(SqlStatement& statement,
                                          const std::vector<Value>& oldValues) const {
    std::string condition;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (!inRowCondition(columns_[i])) {
            continue;
        }
        condition += condition.empty() ? " where " : " and ";
        const Value old = valueAt(oldValues, i);
        // A null old value is matched with is null and no parameter, because = ? against null
        // matches no row in SQL.
        if (old.isNull()) {
            condition += quoted(columns_[i].name) + " is null";
        } else {
            condition += quoted(columns_[i].name) + " = ?";
            // These parameters follow any already added for the set list, which matches the order
            // of the placeholders in the final text.
            statement.params.push_back(old);
        }
    }
    // Without a single comparable column the statement would have no where clause, so it throws
    // instead.
    if (condition.empty()) {
        throw Error("Unable to find record.  No key specified");
    }
    statement.text += condition;
}

std::optional<SqlStatement> UpdateSqlBuilder::build(ChangeKind kind,
                                                    const std::vector<Value>& oldValues,
                                                    const std::vector<Value>& newValues) const {
    SqlStatement statement;
    switch (kind) {
        case ChangeKind::Insert: {
            std::string names;
            std::string marks;
            // Every column is inserted, and a missing new value is inserted as null.
            for (std::size_t i = 0; i < columns_.size(); ++i) {
                names += (i ? ", " : "") + quoted(columns_[i].name);
                marks += i ? ", ?" : "?";
                statement.params.push_back(valueAt(newValues, i));
            }
            statement.text =
                "insert into " + quoted(table_) + " (" + names + ") values (" + marks + ")";
            return statement;
        }
        case ChangeKind::Modify: {
            std::string assignments;
            for (std::size_t i = 0; i < columns_.size(); ++i) {
                const Value v = valueAt(newValues, i);
                // Only columns whose new value differs from the old one are set. If none differ,
                // no statement is built and the caller gets std::nullopt.
                if (v == valueAt(oldValues, i)) {
                    continue;
                }
                assignments +=
                    (assignments.empty() ? "" : ", ") + quoted(columns_[i].name) + " = ?";
                statement.params.push_back(v);
            }
            if (assignments.empty()) {
                return std::nullopt;
            }
            statement.text = "update " + quoted(table_) + " set " + assignments;
            appendRowCondition(statement, oldValues);
            return statement;
        }
        case ChangeKind::Delete:
            statement.text = "delete from " + quoted(table_);
            appendRowCondition(statement, oldValues);
            return statement;
    }
    return std::nullopt;
}

// Selects every column of the rows whose key columns equal the given values, with null keys
// matched by is null. An empty key list gives no where clause, and a key index past the columns
// throws std::out_of_range from at().
SqlStatement UpdateSqlBuilder::buildRead(const std::vector<std::size_t>& keyColumns,
                                         const std::vector<Value>& values) const {
    SqlStatement statement;
    std::string names;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        names += (i ? ", " : "") + quoted(columns_[i].name);
    }
    std::string condition;
    for (const std::size_t i : keyColumns) {
        condition += condition.empty() ? " where " : " and ";
        const Value v = valueAt(values, i);
        if (v.isNull()) {
            condition += quoted(columns_.at(i).name) + " is null";
        } else {
            condition += quoted(columns_.at(i).name) + " = ?";
            statement.params.push_back(v);
        }
    }
    statement.text = "select " + names + " from " + quoted(table_) + condition;
    return statement;
}

std::string UpdateSqlBuilder::tableFromCommandText(const std::string& commandText) {
    const std::size_t n = commandText.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = commandText[i];
        // Scans for the first word FROM, in any case, that lies outside single- or double-quoted
        // spans. A quoted "from" before the real one is therefore passed over.
        if (c == '\'' || c == '"') {  // skip literals and quoted names before "from"
            const std::size_t close = commandText.find(c, i + 1);
            // An unclosed quote ends the scan, so the result is empty.
            i = close == std::string::npos ? n : close + 1;
            continue;
        }
        if (!isNameChar(c)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && isNameChar(commandText[end])) {
            ++end;
        }
        std::string word = commandText.substr(i, end - i);
        i = end;
        for (char& ch : word) {
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        if (word != "FROM") {
            continue;
        }
        while (i < n && std::isspace(static_cast<unsigned char>(commandText[i]))) {
            ++i;
        }
        // A double-quoted name is returned as written: without its quotes and with its case kept.
        // An unclosed one gives an empty string.
        if (i < n && commandText[i] == '"') {
            const std::size_t close = commandText.find('"', i + 1);
            return close == std::string::npos ? std::string()
                                              : commandText.substr(i + 1, close - i - 1);
        }
        // Otherwise the name runs while characters are letters, digits, _ or $, and it is
        // uppercased. So select a from orders o gives ORDERS, while from s.t gives only S, and
        // FROM with no name after it gives an empty string.
        std::size_t nameEnd = i;
        while (nameEnd < n && isNameChar(commandText[nameEnd])) {
            ++nameEnd;
        }
        std::string name = commandText.substr(i, nameEnd - i);
        for (char& ch : name) {
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        return name;
    }
    // A command with no FROM outside quotes gives an empty string.
    return std::string();
}

}  // namespace plusitem::db
