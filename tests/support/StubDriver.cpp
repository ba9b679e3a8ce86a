/*
 * Provides a fake driver library that the tests load in place of the Firebird one:
 * getSQLDriverINTERBASE clears the shared record, stores the client library and error file names
 * it was given, and hands out a driver. Each connection the driver makes writes what it is told
 * into that record. The database name passed to connect chooses how the connection behaves. Its
 * statements return a fixed row count and open cursors that yield no rows.
 */
#include "StubDriver.h"

#include <memory>

using namespace plusitem::db;

namespace {

// One record for the whole library, cleared by each getSQLDriverINTERBASE call, so it only
// describes the driver made last.
StubRecord record;  // fixture state, read by the tests

class StubCursor : public DriverCursor {
  public:
    const std::vector<ColumnInfo>& columns() const override { return columns_; }
    // Every cursor is empty: it has no columns, and the first fetch already reports the end.
    bool fetch(std::vector<Value>&) override { return false; }

  private:
    std::vector<ColumnInfo> columns_;
};

class StubStatement : public DriverStatement {
  public:
    StubStatement(std::string sql, std::int64_t rows) : sql_(std::move(sql)), rows_(rows) {}
    std::int64_t execute(const std::vector<Value>&) override {
        record.calls.push_back("execute:" + sql_);
        // rows_ was copied from the connection when the statement was prepared, so it is 1 unless
        // the database name was "rows:<n>".
        return rows_;
    }
    std::unique_ptr<DriverCursor> open(const std::vector<Value>&) override {
        record.calls.push_back("open:" + sql_);
        return std::make_unique<StubCursor>();
    }

  private:
    std::string sql_;
    std::int64_t rows_;
};

class StubConnection : public DriverConnection {
  public:
    void connect(const std::string& database, const std::string& user, const std::string& password,
                 const DriverOptions& options) override {
        // The record is filled in before any injected failure is thrown, so a test can still check
        // what a failed connect was given.
        record.database = database;
        record.user = user;
        record.password = password;
        record.options = options;
        // For "fail:7:gone", colon is 6, so the code is stoi("7") = 7 and the message is "gone"; a
        // name without a second colon makes the message the text after "fail:".
        if (database.rfind("fail:", 0) == 0) {
            const auto colon = database.find(':', 5);
            throw DriverError(std::stoi(database.substr(5, colon - 5)), database.substr(colon + 1));
        }
        if (database.rfind("rows:", 0) == 0) {
            rows_ = std::stoll(database.substr(5));
        }
        // Only the exact names "single", "notsupported" and "notx" change behaviour; any other
        // name gives full transaction support.
        mode_ = database;
    }
    void disconnect() override { record.calls.push_back("disconnect"); }
    void setSchema(const std::string& schema) override { record.schema = schema; }
    void setBlobSize(int blobSize) override { record.blobSize = blobSize; }
    void beginTransaction(Isolation isolation) override {
        // notSupported throws before the call is recorded, so a refused operation leaves no entry
        // in calls.
        notSupported();
        record.calls.push_back("begin:" + std::to_string(static_cast<int>(isolation)));
    }
    void commit() override {
        notSupported();
        record.calls.push_back("commit");
    }
    void rollback() override {
        notSupported();
        record.calls.push_back("rollback");
    }
    std::unique_ptr<DriverStatement> prepare(const std::string& sql) override {
        return std::make_unique<StubStatement>(sql, rows_);
    }
    std::string identifierQuote() const override { return "\""; }
    bool supportsTransactions() const override { return mode_ != "notx"; }
    bool supportsMultipleTransactions() const override { return mode_ != "single"; }

  private:
    void notSupported() const {
        if (mode_ == "notsupported") {
            throw DriverError(driver_code::NotSupported, "");
        }
    }
    std::string mode_;
    std::int64_t rows_ = 1;
};

class StubDriver : public Driver {
  public:
    std::unique_ptr<DriverConnection> createConnection() override {
        return std::make_unique<StubConnection>();
    }
};

}  // namespace

extern "C" StubRecord* plusitemStubRecord() {
    return &record;
}

extern "C" int getSQLDriverINTERBASE(const char* vendorLib, const char* errorResourceFile,
                                     Driver** driver) {
    record = StubRecord{};
    record.vendorLib = vendorLib;
    record.errorResourceFile = errorResourceFile;
    // This name makes the factory report failure (1) without setting *driver, as if the client
    // library could not be loaded.
    if (record.vendorLib == "missing-client.so") {
        return 1;
    }
    *driver = new StubDriver;
    return 0;
}
