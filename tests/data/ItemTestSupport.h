#pragma once

// The item data of the dialog over a fresh embedded database, with the statements the
// connection executes recorded, and a second connection playing the other user.

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/db/Value.h"

namespace plusitem::test {

// What the connection sent to the driver, in order.
struct Executed {
    std::string sql;
    std::vector<db::Value> params;
};

class ItemData {
  public:
    // rowsSql: statements run through the other user's link before the dialog's data loads.
    explicit ItemData(const std::string& name, const std::vector<std::string>& rowsSql = {},
                      const std::string& extraSchema = "")
        : db_(name, extraSchema), config_(name) {
        config_.writeStandard(db_.path());
        other_ = std::make_unique<DirectLink>(db_.path());
        for (const auto& sql : rowsSql) {
            other_->exec(sql);
        }
        data_ = std::make_unique<data::PlusItemData>(config_.locator());
        data_->SQLConnection1.setTraceHandler(
            [this](const std::string& sql, const std::vector<db::Value>& params) {
                executed_.push_back(Executed{sql, params});
            });
    }

    data::PlusItemData& data() { return *data_; }
    data::PlusItemData* operator->() { return data_.get(); }
    DirectLink& other() { return *other_; }
    const std::string& path() const { return db_.path(); }
    const TestConfig& config() const { return config_; }

    std::vector<Executed>& executed() { return executed_; }
    // The statements executed that are not the account-name look-up.
    std::vector<Executed> writes() const {
        std::vector<Executed> out;
        for (const auto& e : executed_) {
            if (e.sql.rfind("select", 0) != 0) {
                out.push_back(e);
            }
        }
        return out;
    }
    int count(const std::string& prefix) const {
        int n = 0;
        for (const auto& e : executed_) {
            n += e.sql.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return n;
    }

    // A second, fresh copy of the dialog's data over the same database (the dialog opened again).
    std::unique_ptr<data::PlusItemData> reopened() const {
        auto again = std::make_unique<data::PlusItemData>(config_.locator());
        again->loaded();
        return again;
    }

  private:
    TestDatabase db_;
    TestConfig config_;
    std::unique_ptr<DirectLink> other_;
    std::vector<Executed> executed_;
    std::unique_ptr<data::PlusItemData> data_;  // last: closed before the database goes
};

}  // namespace plusitem::test
