// A driver library for the tests that wraps the real Firebird driver and fails one chosen call.
// The failure is what the real driver would raise for a broken network link or a refused write:
// the status is put into words by the loaded Firebird client and mapped to a driver code by the
// Firebird driver's own error mapping.

#include "FaultDriver.h"

#include <dlfcn.h>
#include <ibase.h>

#include <map>
#include <memory>
#include <string>

#include "ClientApi.h"
#include "ErrorMapping.h"
#include "plusitem/db/Driver.h"

using namespace plusitem::db;
using plusitem::firebird::ClientApi;
using plusitem::firebird::ErrorMapping;
using plusitem::firebird::Phase;

namespace {

// Fixture state, steered by the exported functions.
struct Faults {
    std::map<std::string, int> calls;
    std::string armedKind;
    int armedAt = 0;  // the call count of armedKind that fails
    int fired = 0;
    std::string message;
    std::shared_ptr<const ClientApi> api;
};
Faults faults;

// The status a failed call of kind reports: a write the server refused for a lock, or the
// network link to the server gone.
DriverError injectedError(const std::string& kind) {
    static const char host[] = "127.0.0.1";
    const ISC_STATUS lockConflict[] = {
        isc_arg_gds, isc_lock_conflict, isc_arg_gds, isc_concurrent_transaction, isc_arg_number,
        4711,        isc_arg_end};
    const ISC_STATUS linkLost[] = {
        isc_arg_gds,    isc_network_error,
        isc_arg_string, reinterpret_cast<ISC_STATUS>(host),
        isc_arg_gds,    kind == "connect" ? isc_net_connect_err : isc_net_write_err,
        isc_arg_end};
    const ISC_STATUS* status = kind == "execute" ? lockConflict : linkLost;
    return ErrorMapping::toError(*faults.api, status,
                                 kind == "connect" ? Phase::Attach : Phase::Work);
}

// Counts a call of kind and throws the injected error when it is the armed one.
void call(const std::string& kind) {
    const int n = ++faults.calls[kind];
    if (kind == faults.armedKind && n == faults.armedAt) {
        faults.armedKind.clear();
        ++faults.fired;
        DriverError error = injectedError(kind);
        faults.message = error.serverMessage();
        throw error;
    }
}

class FaultCursor : public DriverCursor {
  public:
    explicit FaultCursor(std::unique_ptr<DriverCursor> real) : real_(std::move(real)) {}
    const std::vector<ColumnInfo>& columns() const override { return real_->columns(); }
    bool fetch(std::vector<Value>& row) override {
        call("fetch");
        return real_->fetch(row);
    }

  private:
    std::unique_ptr<DriverCursor> real_;
};

class FaultStatement : public DriverStatement {
  public:
    explicit FaultStatement(std::unique_ptr<DriverStatement> real) : real_(std::move(real)) {}
    std::int64_t execute(const std::vector<Value>& params) override {
        call("execute");
        return real_->execute(params);
    }
    std::unique_ptr<DriverCursor> open(const std::vector<Value>& params) override {
        call("execute");
        return std::make_unique<FaultCursor>(real_->open(params));
    }

  private:
    std::unique_ptr<DriverStatement> real_;
};

class FaultConnection : public DriverConnection {
  public:
    explicit FaultConnection(std::unique_ptr<DriverConnection> real) : real_(std::move(real)) {}
    void connect(const std::string& database, const std::string& user, const std::string& password,
                 const DriverOptions& options) override {
        call("connect");
        real_->connect(database, user, password, options);
    }
    void disconnect() override {
        call("disconnect");
        real_->disconnect();
    }
    void setSchema(const std::string& schema) override { real_->setSchema(schema); }
    void setBlobSize(int blobSize) override { real_->setBlobSize(blobSize); }
    void beginTransaction(Isolation isolation) override {
        call("begin");
        real_->beginTransaction(isolation);
    }
    void commit() override {
        call("commit");
        real_->commit();
        // The commit made, its answer lost on the way back: "commit answer" fails after it.
        call("commit answer");
    }
    void rollback() override {
        call("rollback");
        real_->rollback();
    }
    std::unique_ptr<DriverStatement> prepare(const std::string& sql) override {
        call("prepare");
        return std::make_unique<FaultStatement>(real_->prepare(sql));
    }
    std::string identifierQuote() const override { return real_->identifierQuote(); }
    bool supportsTransactions() const override { return real_->supportsTransactions(); }
    bool supportsMultipleTransactions() const override {
        return real_->supportsMultipleTransactions();
    }

  private:
    std::unique_ptr<DriverConnection> real_;
};

class FaultDriver : public Driver {
  public:
    explicit FaultDriver(std::unique_ptr<Driver> real) : real_(std::move(real)) {}
    std::unique_ptr<DriverConnection> createConnection() override {
        return std::make_unique<FaultConnection>(real_->createConnection());
    }

  private:
    std::unique_ptr<Driver> real_;
};

}  // namespace

extern "C" void plusitemFaultReset() {
    faults.calls.clear();
    faults.armedKind.clear();
    faults.armedAt = 0;
    faults.fired = 0;
}

extern "C" void plusitemFaultArm(const char* kind, int nth) {
    faults.armedKind = kind;
    faults.armedAt = faults.calls[kind] + nth;
}

extern "C" int plusitemFaultCalls(const char* kind) {
    const auto it = faults.calls.find(kind);
    return it == faults.calls.end() ? 0 : it->second;
}

extern "C" int plusitemFaultFired() {
    return faults.fired;
}

extern "C" const char* plusitemFaultMessage() {
    return faults.message.c_str();
}

extern "C" int getSQLDriverINTERBASE(const char* vendorLib, const char* errorResourceFile,
                                     Driver** driver) {
    *driver = nullptr;
    void* real = dlopen(PLUSITEM_FB_DRIVER, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    auto* entry =
        real != nullptr
            ? reinterpret_cast<PlusItemDriverEntryPoint>(dlsym(real, "getSQLDriverINTERBASE"))
            : nullptr;
    if (entry == nullptr) {
        return 1;
    }
    if (!faults.api) {
        faults.api = ClientApi::load(vendorLib);
        if (!faults.api) {
            return 1;
        }
    }
    Driver* inner = nullptr;
    if (entry(vendorLib, errorResourceFile, &inner) != 0 || inner == nullptr) {
        return 1;
    }
    *driver = new FaultDriver(std::unique_ptr<Driver>(inner));
    return 0;
}
