// A driver library for the tests that wraps the real Firebird driver and fails one chosen call.
// The failure is what the real driver would raise for a broken network link or a refused write:
// the status is put into words by the loaded Firebird client and mapped to a driver code by the
// Firebird driver's own error mapping.

#include "FaultDriver.h"

#include <dlfcn.h>
#include <ibase.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "ClientApi.h"
#include "ErrorMapping.h"
#include "plusitem/db/Driver.h"

using namespace plusitem::db;
using plusitem::firebird::ClientApi;
using plusitem::firebird::ErrorMapping;
using plusitem::firebird::Phase;

namespace {

// Fixture state, steered by the exported functions from the test's thread while the calls come
// on the connection's: guarded by mutex (api is set once, before the first call).
struct Faults {
    std::mutex mutex;
    std::condition_variable changed;  // a call reached its hold, or was let go
    std::map<std::string, int> calls;
    std::string armedKind;
    int armedAt = 0;  // the call count of armedKind that fails
    int fired = 0;
    std::string message;
    std::string heldKind;
    int heldAt = 0;        // the call count of heldKind that is held
    bool holding = false;  // the held call waits at its hold
    int releases = 0;      // how often a hold was let go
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

// Waits at the hold until the test lets the call go, unless it did so since the call began
// (releasesAtStart).
void hold(std::unique_lock<std::mutex>& lock, int releasesAtStart) {
    if (faults.releases != releasesAtStart) {
        return;
    }
    faults.holding = true;
    faults.changed.notify_all();
    faults.changed.wait(lock, [&] { return faults.releases != releasesAtStart; });
    faults.holding = false;
}

// One call of kind, for the life of the object: counted as it begins, failed at once when it is
// the armed one, and held as it ends when it is the chosen one.
class Call {
  public:
    explicit Call(const std::string& kind) {
        std::unique_lock lock(faults.mutex);
        const int n = ++faults.calls[kind];
        held_ = kind == faults.heldKind && n == faults.heldAt;
        releasesAtStart_ = faults.releases;
        if (kind == faults.armedKind && n == faults.armedAt) {
            faults.armedKind.clear();
            ++faults.fired;
            DriverError error = injectedError(kind);
            faults.message = error.serverMessage();
            if (held_) {
                hold(lock, releasesAtStart_);
            }
            throw error;
        }
    }
    ~Call() {
        if (held_) {
            std::unique_lock lock(faults.mutex);
            hold(lock, releasesAtStart_);
        }
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

  private:
    bool held_ = false;
    int releasesAtStart_ = 0;
};

class FaultCursor : public DriverCursor {
  public:
    explicit FaultCursor(std::unique_ptr<DriverCursor> real) : real_(std::move(real)) {}
    const std::vector<ColumnInfo>& columns() const override { return real_->columns(); }
    bool fetch(std::vector<Value>& row) override {
        const Call call("fetch");
        return real_->fetch(row);
    }

  private:
    std::unique_ptr<DriverCursor> real_;
};

class FaultStatement : public DriverStatement {
  public:
    explicit FaultStatement(std::unique_ptr<DriverStatement> real) : real_(std::move(real)) {}
    std::int64_t execute(const std::vector<Value>& params) override {
        const Call call("execute");
        return real_->execute(params);
    }
    std::unique_ptr<DriverCursor> open(const std::vector<Value>& params) override {
        const Call call("execute");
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
        const Call call("connect");
        real_->connect(database, user, password, options);
    }
    void breakOff() override { real_->breakOff(); }
    void probe() override {
        const Call call("probe");
        real_->probe();
    }
    std::optional<TransactionMarks> transactionMarks() override {
        return real_->transactionMarks();
    }
    void disconnect() override {
        const Call call("disconnect");
        real_->disconnect();
    }
    void setSchema(const std::string& schema) override { real_->setSchema(schema); }
    void setBlobSize(int blobSize) override { real_->setBlobSize(blobSize); }
    void beginTransaction(Isolation isolation) override {
        const Call call("begin");
        real_->beginTransaction(isolation);
    }
    void commit() override {
        {
            const Call call("commit");
            real_->commit();
        }
        // The commit made, its answer lost on the way back: "commit answer" fails after it.
        const Call call("commit answer");
    }
    void rollback() override {
        const Call call("rollback");
        real_->rollback();
    }
    std::unique_ptr<DriverStatement> prepare(const std::string& sql) override {
        const Call call("prepare");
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
    const std::lock_guard lock(faults.mutex);
    faults.calls.clear();
    faults.armedKind.clear();
    faults.armedAt = 0;
    faults.fired = 0;
    faults.heldKind.clear();
    faults.heldAt = 0;
    ++faults.releases;
    faults.changed.notify_all();
}

extern "C" void plusitemFaultArm(const char* kind, int nth) {
    const std::lock_guard lock(faults.mutex);
    faults.armedKind = kind;
    faults.armedAt = faults.calls[kind] + nth;
}

extern "C" int plusitemFaultCalls(const char* kind) {
    const std::lock_guard lock(faults.mutex);
    const auto it = faults.calls.find(kind);
    return it == faults.calls.end() ? 0 : it->second;
}

extern "C" int plusitemFaultFired() {
    const std::lock_guard lock(faults.mutex);
    return faults.fired;
}

extern "C" const char* plusitemFaultMessage() {
    const std::lock_guard lock(faults.mutex);
    return faults.message.c_str();
}

extern "C" void plusitemFaultHold(const char* kind, int nth) {
    const std::lock_guard lock(faults.mutex);
    faults.heldKind = kind;
    faults.heldAt = faults.calls[kind] + nth;
}

extern "C" void plusitemFaultAwaitHeld() {
    std::unique_lock lock(faults.mutex);
    faults.changed.wait(lock, [] { return faults.holding; });
}

extern "C" void plusitemFaultRelease() {
    const std::lock_guard lock(faults.mutex);
    faults.heldKind.clear();
    faults.heldAt = 0;
    ++faults.releases;
    faults.changed.notify_all();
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
