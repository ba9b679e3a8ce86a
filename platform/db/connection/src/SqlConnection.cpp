#include "plusitem/db/SqlConnection.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "plusitem/db/DriverLoader.h"
#include "plusitem/db/Error.h"
#include "plusitem/db/ErrorText.h"
#include "plusitem/db/IniFile.h"

namespace plusitem::db {

namespace {

std::optional<bool> yesNo(const Parameters& p, const std::string& key) {
    if (auto v = p.find(key)) {
        return Parameters::isYes(*v);
    }
    return std::nullopt;
}

std::optional<int> wholeNumber(const Parameters& p, const std::string& key) {
    const auto v = p.find(key);
    if (!v) {
        return std::nullopt;
    }
    const std::string t = trimmed(*v);
    char* end = nullptr;
    const long n = std::strtol(t.c_str(), &end, 10);
    if (t.empty() || *end != '\0') {
        return std::nullopt;
    }
    return static_cast<int>(n);
}

constexpr int LongestTimeout = 3600;  // an hour: anything longer is a frozen dialog

// Seconds from 0 to an hour under key, or byDefault without it. A bad value is refused before
// anything connects, so a mistyped setting never turns into an endless wait.
int seconds(const Parameters& p, const std::string& key, int byDefault,
            const std::string& component) {
    const auto v = p.find(key);
    const std::string t = v ? trimmed(*v) : std::string();
    if (t.empty()) {
        return byDefault;
    }
    const bool digits = t.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || t.size() > 9 || std::stoi(t) > LongestTimeout) {
        throw Error(component + ": " + key + " must be a whole number of seconds from 0 to " +
                    std::to_string(LongestTimeout) + ", not '" + t + "'");
    }
    return std::stoi(t);
}

// How long a write waits for a row another user holds.
int lockTimeout(const Parameters& p, const std::string& component) {
    return seconds(p, "Lock Timeout", 10, component);
}

// How long one call to the server may go unanswered before it is broken off.
int requestTimeout(const Parameters& p, const std::string& component) {
    return seconds(p, "Request Timeout", 30, component);
}

}  // namespace

PreparedStatement::PreparedStatement(SqlConnection& connection,
                                     std::unique_ptr<DriverStatement> statement, std::string sql)
    : connection_(connection), statement_(std::move(statement)), sql_(std::move(sql)) {}

std::int64_t PreparedStatement::execute(const std::vector<Value>& params) {
    if (connection_.trace_) {
        connection_.trace_(sql_, params);
    }
    return connection_.handOver([&]() -> std::int64_t {
        connection_.state_ = SqlConnection::State::Executing;
        try {
            const auto rows = statement_->execute(params);
            connection_.state_ = SqlConnection::State::Open;
            return rows;
        } catch (const DriverError& e) {
            connection_.state_ = SqlConnection::State::Open;
            connection_.raise(e);
        }
    });
}

std::unique_ptr<DriverCursor> PreparedStatement::open(const std::vector<Value>& params) {
    if (connection_.trace_) {
        connection_.trace_(sql_, params);
    }
    return connection_.handOver([&]() -> std::unique_ptr<DriverCursor> {
        try {
            return statement_->open(params);
        } catch (const DriverError& e) {
            connection_.raise(e);
        }
    });
}

SqlConnection::SqlConnection(std::string name, std::string connectionName, ConfigLocator locator)
    : name_(std::move(name)),
      connectionName_(std::move(connectionName)),
      locator_(std::move(locator)),
      // The connection file is settled once, with the connection object.
      connectionFile_(locator_.connectionFile()) {
    busy_.setOperationHandlers([this] { settleLostLink(); }, [this] { broken_ = false; });
}

void SqlConnection::settleLostLink() {
    // A new operation: a link lost in an earlier one goes now, so that this one connects again.
    // Inside a transaction there is nothing to go on with: the caller ends it first.
    if (!lost_ || transactionCount_ != 0 || handOverDepth_ > 0 || thread_.current()) {
        return;
    }
    if (waiter_ != nullptr) {
        thread_.run([this] { dropLostLink(); }, *waiter_);
    } else {
        dropLostLink();
    }
}

void SqlConnection::runHandedOver(const std::function<void()>& work) {
    if (thread_.current() || (waiter_ == nullptr && handOverDepth_ > 0)) {
        // A step inside a step: already where it runs.
        failIfLost();
        work();
        return;
    }
    if (handOverDepth_ > 0) {
        // The waiting thread called in again (a timer, a queued call): it must not touch the
        // connection while the connection's thread uses it.
        throw Error(name_ + ": the connection is busy with another operation");
    }
    settleAhead();
    ++handOvers_;
    // The busy period starts on this thread, before the work moves.
    const BusyScope busy(&busy_, true);
    failIfLost();
    ++handOverDepth_;
    struct Depth {
        int& depth;
        ~Depth() { --depth; }
    } const depth{handOverDepth_};
    if (waiter_ == nullptr) {
        work();
    } else {
        thread_.run(work, *waiter_);
    }
}

void SqlConnection::startAhead(std::function<void()> work) {
    ahead_ = true;
    thread_.start(std::move(work));
}

void SqlConnection::finishAhead(CallWaiter* waiter) {
    if (std::exchange(ahead_, false)) {
        thread_.finish(waiter);
    }
}

// Work started ahead ends before anything else uses the connection.
void SqlConnection::settleAhead() {
    if (ahead_ && !thread_.current()) {
        finishAhead(waiter_);
    }
}

void SqlConnection::abandonAhead() {
    if (!ahead_) {
        return;
    }
    breakOff();
    try {
        finishAhead(nullptr);
    } catch (...) {
        // Nobody waits for its answer any more.
    }
}

void SqlConnection::failIfLost() {
    // Within the operation that lost the link every further call fails as the first did.
    if (broken_) {
        raise(DriverError(driver_code::Cancelled, ""));
    }
    if (lost_ && lostError_) {
        raise(*lostError_);
    }
}

void SqlConnection::breakOff() {
    broken_ = true;
    const std::lock_guard lock(linkMutex_);
    if (link_) {
        link_->breakOff();
    }
}

void SqlConnection::dropLostLink() {
    lost_ = false;
    lostError_.reset();
    while (!clients_.empty()) {
        ConnectionClient* client = clients_.back();
        clients_.pop_back();
        client->closeForDisconnect();
    }
    std::unique_ptr<DriverConnection> link;
    {
        const std::lock_guard lock(linkMutex_);
        link = std::move(link_);
    }
    link.reset();  // its attachment is gone: letting it go asks the server nothing
    transactionCount_ = 0;
    state_ = State::Closed;  // the parameters stay as read: the next call connects with them
}

SqlConnection::~SqlConnection() {
    abandonAhead();
    // Whoever waited or watched may be gone already: the last disconnect runs here, unreported.
    waiter_ = nullptr;
    busy_.setHandler(nullptr);
    try {
        close();
    } catch (...) {
        // Nothing may escape a destructor; the connection is gone either way.
    }
}

Isolation SqlConnection::isolation() const {
    const std::string v = trimmed(params_.value(driverName() + " TransIsolation"));
    if (equalsIgnoreCase(v, "repeatableread")) {
        return Isolation::RepeatableRead;
    }
    if (equalsIgnoreCase(v, "dirtyread")) {
        return Isolation::DirtyRead;
    }
    return Isolation::ReadCommitted;
}

std::string SqlConnection::driverName() const {
    return params_.name("DriverName");
}

void SqlConnection::open() {
    settleAhead();
    settleLostLink();
    if (state_ == State::Closed) {
        connect();
    }
}

void SqlConnection::readParameters() {
    if (paramsRead_) {
        return;
    }
    const auto file = IniFile::load(connectionFile_);
    if (!file) {
        throw Error("Driver/Connection Registry File '" + connectionFile_ + "' not found");
    }
    params_ = Parameters(file->section(connectionName_));
    paramsRead_ = true;
}

void SqlConnection::connect() {
    readParameters();
    const std::string driver = driverName();
    if (driver.empty()) {
        throw Error("Missing DriverName property");
    }
    const auto drivers = IniFile::load(locator_.driverFile());
    const Parameters driverSection(drivers ? drivers->section(driver) : IniFile::Lines{});
    const std::string library = driverSection.name("LibraryName");
    const std::string vendorLib = driverSection.name("VendorLib");
    if (library.empty() || vendorLib.empty()) {
        throw Error(name_ + ": DLL/Shared Library Name not Set");
    }
    const std::string entryName = driverSection.name("GetDriverFunc");
    const std::string database = params_.name("Database");
    if (database.empty()) {
        throw Error("Missing Database property");
    }
    const int lockWait = lockTimeout(params_, name_);
    const int requestWait = requestTimeout(params_, name_);

    state_ = State::Connecting;
    const BusyScope busy(&busy_, true);
    try {
        handOver([&] { attach(library, vendorLib, entryName, database, lockWait, requestWait); });
    } catch (...) {
        {
            const std::lock_guard lock(linkMutex_);
            link_.reset();
        }
        driver_.reset();
        state_ = State::Closed;
        throw;
    }
    lost_ = false;
    lostError_.reset();
    transactionCount_ = 0;
    state_ = State::Open;
    ++links_;
}

void SqlConnection::attach(const std::string& library, const std::string& vendorLib,
                           const std::string& entryName, const std::string& database, int lockWait,
                           int requestWait) {
    {
        // A bare library name: beside the host program, then beside the plug-in (an installed
        // plug-in keeps its driver in its own folder), then the dynamic loader's search.
        const auto entry = DriverLoader::load(library, entryName,
                                              {locator_.programFolder(), locator_.plugInFolder()});
        Driver* raw = nullptr;
        if (entry(vendorLib.c_str(), params_.name("ErrorResourceFile").c_str(), &raw) != 0 ||
            raw == nullptr) {
            throw Error("Unable to Load " + vendorLib);
        }
        driver_.reset(raw);
        try {
            auto link = driver_->createConnection();
            {
                const std::lock_guard lock(linkMutex_);
                link_ = std::move(link);
            }
            DriverOptions options;
            if (params_.has("HostName")) {
                options.hostName = params_.name("HostName");
            }
            if (params_.has("RoleName")) {
                options.roleName = params_.name("RoleName");
            }
            options.waitOnLocks = yesNo(params_, "WaitOnLocks");
            options.lockTimeout = lockWait;
            options.commitRetain = yesNo(params_, "CommitRetain");
            options.autoCommit = yesNo(params_, "AutoCommit");
            options.blockingMode = params_.find("BlockingMode");
            if (const std::string cs = params_.name("ServerCharSet"); !cs.empty()) {
                options.serverCharSet = cs;
            }
            options.isolation = isolation();
            options.sqlDialect = wholeNumber(params_, "SQLDialect");
            options.osAuthentication = yesNo(params_, "OS Authentication");
            options.serverPort = params_.find("Server Port");
            options.multipleTransaction = yesNo(params_, "Multiple Transaction");
            options.trimChar = yesNo(params_, "Trim Char");
            options.customString = params_.find("Custom String");
            options.connectionTimeout = params_.find("Connection Timeout");
            options.requestTimeout = requestWait;
            link_->connect(database, params_.value("User_Name"), params_.value("Password"),
                           options);
            if (const std::string user = trimmed(params_.value("User_Name")); !user.empty()) {
                link_->setSchema(user);
            }
            link_->setBlobSize(wholeNumber(params_, "BlobSize").value_or(-1));
            quote_ = link_->identifierQuote();
            supportsTransactions_ = link_->supportsTransactions();
            supportsMultipleTransactions_ = link_->supportsMultipleTransactions();
        } catch (const DriverError& e) {
            raise(e);
        }
    }
}

void SqlConnection::close() {
    settleAhead();
    // Every query on the connection closes first; a client removes itself as it closes.
    while (!clients_.empty()) {
        ConnectionClient* client = clients_.back();
        clients_.pop_back();
        client->closeForDisconnect();
    }
    if (state_ == State::Closed) {
        paramsRead_ = false;
        return;
    }
    state_ = State::Disconnecting;
    std::unique_ptr<DriverConnection> link;
    {
        const std::lock_guard lock(linkMutex_);
        link = std::move(link_);
    }
    if (link && !lost_) {
        try {
            handOver([&] { link->disconnect(); });
        } catch (const std::exception&) {
            // A lost connection is closed all the same.
        }
    }
    // A lost link goes without a word to the server: closing never waits on it.
    handOver([&] { link.reset(); });
    lost_ = false;
    lostError_.reset();
    transactionCount_ = 0;
    driver_.reset();
    state_ = State::Closed;
    paramsRead_ = false;  // the next connect reads the configuration files again
}

std::unique_ptr<PreparedStatement> SqlConnection::prepare(const std::string& sql) {
    open();
    return handOver([&] {
        try {
            return std::make_unique<PreparedStatement>(*this, link_->prepare(sql), sql);
        } catch (const DriverError& e) {
            raise(e);
        }
    });
}

std::unique_ptr<DriverCursor> SqlConnection::openQuery(const std::string& sql,
                                                       const std::vector<Value>& params) {
    return prepare(sql)->open(params);
}

std::int64_t SqlConnection::execute(const std::string& sql, const std::vector<Value>& params) {
    return prepare(sql)->execute(params);
}

bool SqlConnection::listen(const std::string& eventName, std::function<void()> onPosted) {
    open();
    return handOver([&] {
        try {
            return link_->listen(eventName, std::move(onPosted));
        } catch (const DriverError& e) {
            raise(e);
        }
    });
}

void SqlConnection::startTransaction() {
    open();
    if (!connected()) {
        throw Error(name_ + ": Cannot perform this operation on a closed connection");
    }
    if (!supportsTransactions_) {
        return;
    }
    if (transactionCount_ > 0 && !supportsMultipleTransactions_) {
        throw Error(name_ + ": A transaction is already active");
    }
    const Isolation level = isolation();
    handOver([&] {
        try {
            link_->beginTransaction(level);
        } catch (const DriverError& e) {
            if (e.code() != driver_code::NotSupported) {
                raise(e);
            }
        }
    });
    ++transactionCount_;
}

void SqlConnection::commit() {
    if (!supportsTransactions_) {
        return;
    }
    if (transactionCount_ == 0 || !link_) {
        throw Error(name_ + ": There is no active transaction");
    }
    handOver([&] {
        try {
            link_->commit();
        } catch (const DriverError& e) {
            if (e.code() != driver_code::NotSupported) {
                raise(e);
            }
        }
    });
    --transactionCount_;
}

void SqlConnection::rollback() {
    if (!supportsTransactions_) {
        return;
    }
    if (transactionCount_ == 0 || !link_) {
        throw Error(name_ + ": There is no active transaction");
    }
    // A failed roll-back still ends the transaction for us: it cannot be used any more. On a
    // lost link there is nothing to roll back: the server ends the transaction with the link.
    --transactionCount_;
    if (lost_) {
        return;
    }
    const bool broken = broken_.exchange(false);  // the roll-back itself is still worth sending
    try {
        handOver([&] {
            try {
                link_->rollback();
            } catch (const DriverError& e) {
                if (e.code() != driver_code::NotSupported) {
                    raise(e);
                }
            }
        });
    } catch (...) {
        broken_ = broken_ || broken;
        throw;
    }
    broken_ = broken_ || broken;
}

void SqlConnection::addClient(ConnectionClient* client) {
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) {
        clients_.push_back(client);
    }
}

void SqlConnection::removeClient(ConnectionClient* client) {
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

void SqlConnection::raise(const DriverError& error) {
    const int code = error.code();
    if (state_ != State::Connecting &&
        (code == driver_code::ConnectionFailed || code == driver_code::TimedOut ||
         code == driver_code::Cancelled)) {
        lost_ = true;  // the next operation connects again
        lostError_ = error;
    }
    previousError_ = composeDriverError(error.code(), error.serverMessage(), previousError_);
    throw Error(previousError_, error.refusal());
}

}  // namespace plusitem::db
