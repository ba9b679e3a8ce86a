/*
 * Owns one database connection. It reads the connection's parameters from the connection file and
 * the driver's library names from the driver file, loads the driver, connects, and runs each
 * driver call through handOver. Queries register as clients and are closed before the link goes.
 * Transactions are counted here, and DriverErrors become Error through raise, which marks an
 * established link as lost on a connection failure, time-out or break-off. open, close, commit and
 * rollback first settle work started ahead.
 */
#include "plusitem/db/SqlConnection.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "ConnectionOptions.h"
#include "plusitem/db/DriverLoader.h"
#include "plusitem/db/Error.h"
#include "plusitem/db/IniFile.h"

namespace plusitem::db {

SqlConnection::SqlConnection(std::string name, std::string connectionName, ConfigLocator locator)
    : name_(std::move(name)),
      connectionName_(std::move(connectionName)),
      locator_(std::move(locator)),
      // The connection file is settled once, with the connection object.
      connectionFile_(locator_.connectionFile()) {
    // settleLostLink is handed to the busy period as its first operation handler; the second is
    // left unset.
    busy_.setOperationHandlers([this] { settleLostLink(); }, nullptr);
    // Scopes opened by work on the connection's thread run inside the caller's operation.
    busy_.setCountsHere([this] { return !thread_.current(); });
}

SqlConnection::~SqlConnection() {
    // Work still running ahead is broken off and finished without a waiter. With waiter_ then
    // cleared, runStep runs close's steps directly on this thread.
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
    // Example: DriverName "X" reads "X TransIsolation". A value of " DirtyRead " becomes DirtyRead
    // after trimming and a case-blind compare. An empty or unknown value gives ReadCommitted.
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
    // Work ahead ends first, since it may be what lost the link. A lost link is then dropped,
    // which leaves the state Closed and so leads to connect below.
    settleAhead();
    settleLostLink();
    if (state_ == State::Closed) {
        connect();
    }
}

void SqlConnection::readParameters() {
    // The parameters are read once and cached until close clears paramsRead_. dropLostLink keeps
    // them, so a reconnect after a lost link uses the values already read.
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
    // A missing driver file or section gives empty lines. LibraryName and VendorLib then come back
    // empty, and the "not Set" error follows.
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
    // Both time-outs are checked before the state changes, so a bad value fails while the
    // connection is still Closed.
    const int lockWait = lockTimeout(params_, name_);
    const int requestWait = requestTimeout(params_, name_);

    // While the state is Connecting, raise reports driver failures without marking the link lost.
    state_ = State::Connecting;
    const BusyScope busy(&busy_, true);
    try {
        handOver([&] { attach(library, vendorLib, entryName, database, lockWait, requestWait); });
    } catch (...) {
        // The half-made link is released before the driver that created it. The connection is then
        // Closed again and the exception passes on unchanged.
        takeLink().reset();
        driver_.reset();
        state_ = State::Closed;
        throw;
    }
    // A fresh link carries no lost mark and no transaction, and lastAnswer_ starts the quiet-link
    // interval from now.
    status_.reset();
    transactionCount_ = 0;
    state_ = State::Open;
    ++links_;
    lastAnswer_ = std::chrono::steady_clock::now();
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
        // The entry point signals failure either by a nonzero result or by leaving the driver
        // null. Both end in "Unable to Load" with the vendor library's name.
        if (entry(vendorLib.c_str(), params_.name("ErrorResourceFile").c_str(), &raw) != 0 ||
            raw == nullptr) {
            throw Error("Unable to Load " + vendorLib);
        }
        driver_.reset(raw);
        // Errors from the loader and the entry point pass through as they are. Only DriverErrors
        // from the link are converted, by raise.
        try {
            setLink(driver_->createConnection());
            const DriverOptions options =
                driverOptions(params_, isolation(), lockWait, requestWait);
            link_->connect(database, params_.value("User_Name"), params_.value("Password"),
                           options);
            // The schema is set only when the trimmed user name is non-empty.
            if (const std::string user = trimmed(params_.value("User_Name")); !user.empty()) {
                link_->setSchema(user);
            }
            // A BlobSize that is not a whole number gives -1.
            link_->setBlobSize(wholeNumber(params_, "BlobSize").value_or(-1));
            // These capabilities are read on every connect. startTransaction, commit and rollback
            // depend on them.
            quote_ = link_->identifierQuote();
            supportsTransactions_ = link_->supportsTransactions();
            supportsMultipleTransactions_ = link_->supportsMultipleTransactions();
            // The set-up statement runs on each new link, is traced like any query, and has only
            // its first row fetched.
            if (!linkSetUpSql_.empty()) {
                if (trace_) {
                    trace_(linkSetUpSql_, linkSetUpParams_);
                }
                const auto cursor = link_->prepare(linkSetUpSql_)->open(linkSetUpParams_);
                std::vector<Value> row;
                cursor->fetch(row);
            }
        } catch (const DriverError& e) {
            raise(e);
        }
    }
}

void SqlConnection::close() {
    settleAhead();
    // Every query on the connection closes first; a client removes itself as it closes.
    while (!clients_.empty()) {
        // Each client is popped before closeForDisconnect, so the client's own removal finds
        // nothing left to erase.
        ConnectionClient* client = clients_.back();
        clients_.pop_back();
        client->closeForDisconnect();
    }
    // On a connection that is already closed, only the parameters are marked for rereading.
    if (state_ == State::Closed) {
        paramsRead_ = false;
        return;
    }
    state_ = State::Disconnecting;
    std::unique_ptr<DriverConnection> link = takeLink();
    // Only a link that is not lost gets a disconnect, and any std::exception it raises is
    // swallowed.
    if (link && !status_.lost()) {
        try {
            handOver([&] { link->disconnect(); });
        } catch (const std::exception&) {
            // A lost connection is closed all the same.
        }
    }
    // A lost link goes without a word to the server: closing never waits on it.
    handOver([&] { link.reset(); });
    status_.reset();
    transactionCount_ = 0;
    driver_.reset();
    state_ = State::Closed;
    paramsRead_ = false;  // the next connect reads the configuration files again
}

std::unique_ptr<PreparedStatement> SqlConnection::prepare(const std::string& sql) {
    open();
    return handOver([&] {
        try {
            // The statement holds a reference to this connection, so it must not outlive it.
            return std::make_unique<PreparedStatement>(*this, link_->prepare(sql), sql);
        } catch (const DriverError& e) {
            raise(e);
        }
    });
}

std::unique_ptr<DriverCursor> SqlConnection::openQuery(const std::string& sql,
                                                       const std::vector<Value>& params) {
    // Each call prepares a new statement, and that PreparedStatement object is destroyed before
    // the call returns.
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

std::optional<TransactionMarks> SqlConnection::transactionMarks() {
    open();
    return handOver([&] {
        try {
            return link_->transactionMarks();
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
    // Without driver support the call does nothing and the count stays 0. commit and rollback then
    // return early as well.
    if (!supportsTransactions_) {
        return;
    }
    // Nesting needs support for multiple transactions. Without it, a second start fails before any
    // driver call.
    if (transactionCount_ > 0 && !supportsMultipleTransactions_) {
        throw Error(name_ + ": A transaction is already active");
    }
    const Isolation level = isolation();
    handOver([&] {
        try {
            link_->beginTransaction(level);
        } catch (const DriverError& e) {
            // A NotSupported answer still counts as started, so a commit or rollback must follow.
            if (e.code() != driver_code::NotSupported) {
                raise(e);
            }
        }
    });
    ++transactionCount_;
}

void SqlConnection::commit() {
    // commit does not call open, so it never reconnects. With no link, it fails as "no active
    // transaction".
    settleAhead();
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
    // The count drops only after the driver call returns, since raise throws. A failed commit
    // leaves the count unchanged, unlike rollback.
    --transactionCount_;
}

void SqlConnection::rollback() {
    settleAhead();
    if (!supportsTransactions_) {
        return;
    }
    if (transactionCount_ == 0 || !link_) {
        throw Error(name_ + ": There is no active transaction");
    }
    // A failed roll-back still ends the transaction for us: it cannot be used any more. On a
    // lost link there is nothing to roll back: the server ends the transaction with the link.
    --transactionCount_;
    if (status_.lost()) {
        return;
    }
    handOver([&] {
        try {
            link_->rollback();
        } catch (const DriverError& e) {
            if (e.code() != driver_code::NotSupported) {
                raise(e);
            }
        }
    });
}

void SqlConnection::addClient(ConnectionClient* client) {
    // Duplicates are ignored, so a client is registered at most once.
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) {
        clients_.push_back(client);
    }
}

void SqlConnection::removeClient(ConnectionClient* client) {
    // Every entry for the client is removed. A client that is not registered is a no-op.
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

}  // namespace plusitem::db
