#pragma once

// The dialog's item data over a database of the test server, with a second connection playing
// the other user, and a resolver that answers refused writes from a script.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/db/Conflict.h"

namespace plusitem::test {

#define REQUIRE_SERVER()                                                                     \
    if (plusitem::test::serverSettings().host.empty()) {                                     \
        GTEST_SKIP() << "no Firebird server for this run: set PLUSITEM_FB_SERVER=127.0.0.1"; \
    }

// What the resolver was asked, and where the cursor stood when it was.
struct Asked {
    db::Conflict conflict;
    std::string cursorItemId;
};

class ScriptedResolver : public db::ConflictResolver {
  public:
    explicit ScriptedResolver(const db::Field& itemId) : itemId_(itemId) {}

    // Answers in order; once they run out, go back.
    std::deque<db::ConflictAnswer> answers;
    // Runs while the question is open (the box is up), with the number of the question (0 first).
    std::function<void(int)> whileAsked;
    std::vector<Asked> asked;

    db::ConflictAnswer resolve(const db::Conflict& conflict) override {
        asked.push_back(Asked{conflict, itemId_.asString()});
        if (whileAsked) {
            whileAsked(static_cast<int>(asked.size()) - 1);
        }
        if (answers.empty()) {
            return db::ConflictAnswer::GoBack;
        }
        const db::ConflictAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

  private:
    const db::Field& itemId_;
};

// Rows of PLUS_ITEM as "ID name remark group", fields of no value as "-", rows joined by "; ".
inline std::string rowText(const std::vector<db::Value>& idNameRemarkGroup) {
    std::string out;
    for (const auto& v : idNameRemarkGroup) {
        out += out.empty() ? "" : " ";
        out += v.isNull() ? "-" : v.bytes();
    }
    return out;
}

class ServerItems {
  public:
    // rowsSql: run through the other user's link before the dialog's data loads; connection:
    // extra lines of the Tovrel section.
    ServerItems(const std::string& name, const std::vector<std::string>& rowsSql,
                const std::string& connection = "")
        : db_(name), config_(name) {
        const ServerSettings s = serverSettings();
        config_.writeStandard(db_.connectString(), "", s.user, s.password);
        if (!connection.empty()) {
            // The first of two equal keys counts: our lines go before the standard ones.
            config_.writeConnections("[Tovrel]\n" + connection +
                                     "DriverName=Interbase\nDatabase=" + db_.connectString() +
                                     "\nUser_Name=" + s.user + "\nPassword=" + s.password +
                                     "\nServerCharSet=BIG_5\nSQLDialect=3\n");
        }
        other_ = std::make_unique<DirectLink>(db_.connectString(), s.user, s.password);
        for (const auto& sql : rowsSql) {
            other_->exec(sql);
        }
        data_ = std::make_unique<data::PlusItemData>(config_.locator());
        data_->loaded();
        resolver_ = std::make_unique<ScriptedResolver>(data_->CDS_PlusItemITEM_ID);
        data_->CDS_PlusItem.setConflictResolver(resolver_.get());
    }
    ~ServerItems() {
        data_.reset();  // our connection first, then the other user's
        other_.reset();
    }

    data::PlusItemData* operator->() { return data_.get(); }
    data::PlusItemData& data() { return *data_; }
    DirectLink& other() { return *other_; }
    ScriptedResolver& resolver() { return *resolver_; }

    // What the last item ID would be on closing now: ITEM_ID of the current record.
    std::string newId() const { return data_->CDS_PlusItemITEM_ID.asString(); }

    std::string databaseRows() {
        std::string out;
        for (const auto& row : other_->query(
                 "select ITEM_ID, ITEM_NAME, ITEM_REMARK, ITEM_GROUP from PLUS_ITEM order by 1")) {
            out += (out.empty() ? "" : "; ") + rowText(row);
        }
        return out;
    }
    // The record set's rows in its order, as "ID name remark".
    std::string recordSetRows() const {
        std::string out;
        for (int r = 0; r < data_->CDS_PlusItem.recordCount(); ++r) {
            out += (out.empty() ? "" : "; ") + rowText({data_->CDS_PlusItemITEM_ID.valueAt(r),
                                                        data_->CDS_PlusItemITEM_NAME.valueAt(r),
                                                        data_->CDS_PlusItemITEM_REMARK.valueAt(r)});
        }
        return out;
    }

  private:
    ServerDatabase db_;
    TestConfig config_;
    std::unique_ptr<DirectLink> other_;
    std::unique_ptr<data::PlusItemData> data_;
    std::unique_ptr<ScriptedResolver> resolver_;
};

}  // namespace plusitem::test
