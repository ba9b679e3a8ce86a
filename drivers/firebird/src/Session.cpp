#include "Session.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "ErrorMapping.h"
#include "SignalDispositions.h"

namespace plusitem::firebird {

namespace {

// Database parameter block: version byte, then items of one byte tag, one byte length, data.
class ParameterBlock {
  public:
    ParameterBlock() { bytes_ += char(isc_dpb_version1); }
    void add(char tag, const std::string& value) {
        if (value.size() > 255) {
            throw db::DriverError(db::driver_code::InvalidParameter,
                                  "A connection parameter is longer than 255 bytes");
        }
        bytes_ += tag;
        bytes_ += char(value.size());
        bytes_ += value;
    }
    void addInt(char tag, int value) {
        bytes_ += tag;
        bytes_ += char(4);
        for (int i = 0; i < 4; ++i) {
            bytes_ += char((static_cast<unsigned>(value) >> (8 * i)) & 0xFF);  // little endian
        }
    }
    const std::string& bytes() const { return bytes_; }
    // The block holds the password: wipe it before the memory goes back.
    ~ParameterBlock() { std::fill(bytes_.begin(), bytes_.end(), '\0'); }

  private:
    std::string bytes_;
};

// The bound on a detach: broken off after this, and let go 2 s later.
constexpr int kDetachSeconds = 2;

// The pauses before each new try of an attach whose database file a forked child holds: a few,
// growing, within a second.
constexpr std::array<std::chrono::milliseconds, 4> kBusyFilePauses{
    std::chrono::milliseconds(50), std::chrono::milliseconds(150), std::chrono::milliseconds(300),
    std::chrono::milliseconds(500)};

// Connection Timeout's seconds, when it is a whole number above 0.
std::optional<int> connectTimeout(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    std::size_t end = 0;
    try {
        const int seconds = std::stoi(*text, &end);
        if (seconds > 0 && text->find_first_not_of(" \t", end) == std::string::npos) {
            return seconds;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace

void Session::attach(const std::string& database, const std::string& user,
                     const std::string& password, const db::DriverOptions& options) {
    if (attached()) {
        throw db::DriverError(db::driver_code::None, "The connection is open already");
    }
    ParameterBlock dpb;
    if (!user.empty()) {
        dpb.add(isc_dpb_user_name, user);
    }
    if (!password.empty()) {
        dpb.add(isc_dpb_password, password);
    }
    if (options.roleName && !options.roleName->empty()) {
        dpb.add(isc_dpb_sql_role_name, *options.roleName);
    }
    if (options.serverCharSet && !options.serverCharSet->empty()) {
        dpb.add(isc_dpb_lc_ctype, *options.serverCharSet);
    }
    const int dialect = options.sqlDialect.value_or(SQL_DIALECT_V6);
    dpb.addInt(isc_dpb_sql_dialect, dialect);
    // The connect has no attachment to cancel yet: the client bounds it itself, by Connection
    // Timeout when given, else by Request Timeout.
    const int bound = options.requestTimeout.value_or(0);
    const int connect = connectTimeout(options.connectionTimeout).value_or(bound);
    if (connect > 0) {
        dpb.addInt(isc_dpb_connect_timeout, connect);
    }

    // Made on a thread of its own, which the user's break-off lets go (see AttachAttempt): it
    // owns copies of all it uses.
    db_ = attempt_.run([api = api_, database, block = dpb.bytes(), connect]() mutable {
        struct Wiped {
            std::string& bytes;
            ~Wiped() { std::fill(bytes.begin(), bytes.end(), '\0'); }  // holds the password
        } const wiped{block};
        ISC_STATUS_ARRAY status;
        isc_db_handle db = 0;
        const auto start = std::chrono::steady_clock::now();
        // An embedded attach opens the database file twice and locks it the second time. A
        // process that forks in between (a thread of the host's, or the toolkit's session bus
        // starting its helper) hands the child the first open file, and its lock, until the
        // child execs or ends: the lock then fails as if another engine held the file. Tried
        // again a few times within a second, it succeeds once the child is gone; a file another
        // engine really holds still fails.
        for (std::size_t tried = 0;; ++tried) {
            {
                const SignalDispositions hostsOwn;
                api->isc_attach_database(status, 0, database.c_str(), &db,
                                         static_cast<short>(block.size()), block.data());
            }
            if (!ErrorMapping::failed(status) || !ErrorMapping::holds(status, isc_already_opened) ||
                tried == kBusyFilePauses.size()) {
                break;
            }
            db = 0;
            std::this_thread::sleep_for(kBusyFilePauses[tried]);
        }
        if (ErrorMapping::failed(status)) {
            // The client's own time-out reads as a refusal of the server's; the user is told
            // that the server did not answer in time.
            if (connect > 0 && !ErrorMapping::holds(status, isc_already_opened) &&
                std::chrono::steady_clock::now() - start >= std::chrono::seconds(connect)) {
                throw db::DriverError(db::driver_code::TimedOut, std::to_string(connect));
            }
            throw ErrorMapping::toError(*api, status, Phase::Attach);
        }
        return db;
    });
    ++attachment_;
    watch_.setBound(bound);
    dialect_ = dialect;
    isolation_ = options.isolation;
    waitOnLocks_ = options.waitOnLocks.value_or(true);
    lockTimeout_ = options.lockTimeout;
    trimChar_ = options.trimChar.value_or(false);
}

void Session::probe() {
    if (!attached()) {
        throw db::DriverError(db::driver_code::None, "The connection is not open");
    }
    const char items[] = {isc_info_attachment_id, isc_info_end};
    char answer[32];
    ISC_STATUS_ARRAY status;
    api_->isc_database_info(status, &db_, sizeof items, items, sizeof answer, answer);
    ErrorMapping::check(*api_, status);
}

db::TransactionMarks Session::transactionMarks() {
    if (!attached()) {
        throw db::DriverError(db::driver_code::None, "The connection is not open");
    }
    const char items[] = {isc_info_oldest_active, isc_info_next_transaction, isc_info_end};
    char answer[64] = {};
    ISC_STATUS_ARRAY status;
    api_->isc_database_info(status, &db_, sizeof items, items, sizeof answer, answer);
    ErrorMapping::check(*api_, status);
    // Each item: its tag, a two-byte length, then a little-endian number of that length.
    db::TransactionMarks marks;
    for (std::size_t at = 0; at + 3 <= sizeof answer;) {
        const auto tag = static_cast<unsigned char>(answer[at]);
        if (tag == isc_info_end) {
            break;
        }
        const std::size_t length =
            static_cast<unsigned char>(answer[at + 1]) |
            (static_cast<std::size_t>(static_cast<unsigned char>(answer[at + 2])) << 8);
        if (at + 3 + length > sizeof answer) {
            break;
        }
        std::int64_t value = 0;
        for (std::size_t i = 0; i < length && i < 8; ++i) {
            value |= static_cast<std::int64_t>(static_cast<unsigned char>(answer[at + 3 + i]))
                     << (8 * i);
        }
        if (tag == isc_info_oldest_active) {
            marks.oldestActive = value;
        } else if (tag == isc_info_next_transaction) {
            marks.next = value;
        }
        at += 3 + length;
    }
    return marks;
}

void Session::detach() {
    if (!attached()) {
        return;
    }
    // A closing dialog waits for no server: the detach has a short bound of its own, whatever
    // Request Timeout says (a detach that is answered at all is answered at once).
    try {
        watch_.runWithin(kDetachSeconds, [this] {
            endAll();
            ISC_STATUS_ARRAY status;
            api_->isc_detach_database(status, &db_);
            if (ErrorMapping::failed(status)) {
                throw ErrorMapping::toError(*api_, status, Phase::Work);
            }
        });
    } catch (...) {
        db_ = 0;  // a lost connection cannot be detached again; its handle is of no more use
        watch_.setBound(0);
        forgetAlerts();
        throw;
    }
    watch_.setBound(0);  // no thread stays behind a closed connection
    forgetAlerts();
}

void Session::listen(const std::string& eventName, std::function<void()> onPosted) {
    if (!attached()) {
        throw db::DriverError(db::driver_code::None, "The connection is not open");
    }
    auto it = std::find_if(alerts_.begin(), alerts_.end(),
                           [&](const auto& alert) { return alert->name() == eventName; });
    if (it == alerts_.end()) {
        alerts_.push_back(std::make_unique<EventAlert>(api_, eventName));
        it = alerts_.end() - 1;
    }
    EventAlert& alert = **it;
    watch_.run(0, [&] { alert.arm(&db_, std::move(onPosted)); });
}

void Session::forgetAlerts() noexcept {
    for (auto& alert : alerts_) {
        alert->forget();
        formerAlerts_.push_back(std::move(alert));
    }
    alerts_.clear();
}

void Session::detachQuietly() noexcept {
    try {
        detach();
    } catch (...) {
        // Clean-up path: the handle is gone either way.
    }
}

void Session::endAll() noexcept {
    while (!explicit_.empty()) {
        explicit_.back()->rollbackQuietly();
        explicit_.pop_back();
    }
    for (auto& weak : own_) {
        if (auto transaction = weak.lock()) {
            transaction->rollbackQuietly();
        }
    }
    own_.clear();
    if (read_) {
        read_->rollbackQuietly();  // it only read: nothing to keep
        read_.reset();
    }
}

std::shared_ptr<Transaction> Session::readTransaction() {
    if (!read_ || !read_->active()) {
        read_.reset();
        read_ = std::make_shared<Transaction>(
            api_, &db_,
            Transaction::parameterBlock(db::Isolation::ReadCommitted, waitOnLocks_,
                                        Access::ReadOnly));
    }
    return read_;
}

void Session::checkReadTransaction() noexcept {
    if (read_ && read_->active() && !read_->alive()) {
        read_->rollbackQuietly();
        read_.reset();
    }
}

std::shared_ptr<Transaction> Session::startTransaction(db::Isolation isolation, Access access) {
    std::erase_if(own_, [](const std::weak_ptr<Transaction>& t) { return t.expired(); });
    auto transaction = std::make_shared<Transaction>(
        api_, &db_, Transaction::parameterBlock(isolation, waitOnLocks_, access, lockTimeout_));
    own_.push_back(transaction);
    return transaction;
}

void Session::begin(db::Isolation isolation) {
    explicit_.push_back(std::make_shared<Transaction>(
        api_, &db_,
        Transaction::parameterBlock(isolation, waitOnLocks_, Access::ReadWrite, lockTimeout_)));
}

void Session::commit() {
    if (explicit_.empty()) {
        throw db::DriverError(db::driver_code::InvalidTransaction, "");
    }
    explicit_.back()->commit();
    explicit_.pop_back();
}

void Session::rollback() {
    if (explicit_.empty()) {
        throw db::DriverError(db::driver_code::InvalidTransaction, "");
    }
    // Off the list first: a roll-back that fails (the connection gone) ends the transaction all
    // the same, and nothing may use its handle again.
    const auto transaction = explicit_.back();
    explicit_.pop_back();
    transaction->rollback();
}

std::shared_ptr<Transaction> Session::current() const {
    return explicit_.empty() ? nullptr : explicit_.back();
}

}  // namespace plusitem::firebird
