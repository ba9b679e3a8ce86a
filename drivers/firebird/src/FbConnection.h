#pragma once

#include <memory>

#include "Session.h"
#include "plusitem/db/Driver.h"

namespace plusitem::firebird {

// A connection of the Firebird driver: one attachment, any number of open transactions.
class FbConnection : public db::DriverConnection {
  public:
    explicit FbConnection(std::shared_ptr<const ClientApi> api)
        : session_(std::make_shared<Session>(std::move(api))) {}
    ~FbConnection() override { session_->detachQuietly(); }

    // database: a file path opens it embedded; "host:path" goes through the server on host.
    void connect(const std::string& database, const std::string& user, const std::string& password,
                 const db::DriverOptions& options) override {
        session_->attach(database, user, password, options);
    }
    void disconnect() override { session_->detach(); }
    void breakOff() override { session_->breakOff(); }
    void probe() override {
        session_->watch().run(0, [&] { session_->probe(); });
    }
    std::optional<db::TransactionMarks> transactionMarks() override {
        return session_->watch().run(0, [&] { return session_->transactionMarks(); });
    }

    void beginTransaction(db::Isolation isolation) override {
        session_->watch().run(0, [&] { session_->begin(isolation); });
    }
    void commit() override {
        session_->watch().run(0, [&] { session_->commit(); });
    }
    void rollback() override {
        session_->watch().run(0, [&] { session_->rollback(); });
    }

    std::unique_ptr<db::DriverStatement> prepare(const std::string& sql) override;

    // Dialect 1 has no delimited identifiers: names stay bare there.
    std::string identifierQuote() const override {
        return session_->dialect() >= SQL_DIALECT_V6 ? "\"" : "";
    }
    bool supportsMultipleTransactions() const override { return true; }
    bool listen(const std::string& eventName, std::function<void()> onPosted) override {
        session_->listen(eventName, std::move(onPosted));
        return true;
    }

  private:
    std::shared_ptr<Session> session_;
};

}  // namespace plusitem::firebird
