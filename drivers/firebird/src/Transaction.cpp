#include "Transaction.h"

#include "ErrorMapping.h"

namespace plusitem::firebird {

Transaction::Transaction(std::shared_ptr<const ClientApi> api, isc_db_handle* db,
                         const std::string& tpb)
    : api_(std::move(api)) {
    ISC_STATUS_ARRAY status;
    api_->isc_start_transaction(status, &handle_, 1, db, static_cast<int>(tpb.size()), tpb.data());
    ErrorMapping::check(*api_, status);
}

Transaction::~Transaction() {
    rollbackQuietly();
}

std::string Transaction::parameterBlock(db::Isolation isolation, bool waitOnLocks, Access access,
                                        std::optional<int> lockTimeout) {
    std::string tpb;
    tpb += char(isc_tpb_version3);
    tpb += char(access == Access::ReadOnly ? isc_tpb_read : isc_tpb_write);
    if (isolation == db::Isolation::RepeatableRead) {
        tpb += char(isc_tpb_concurrency);  // snapshot: the database as it was at the start
    } else {
        // Read committed. Firebird has no dirty read; the nearest it offers is read committed
        // with record versions, which never waits for a writer to commit just to read.
        tpb += char(isc_tpb_read_committed);
        tpb += char(isc_tpb_rec_version);
    }
    const bool wait = waitOnLocks && lockTimeout.value_or(1) > 0;
    tpb += char(wait ? isc_tpb_wait : isc_tpb_nowait);
    if (wait && lockTimeout) {
        // A bounded wait: after that many seconds the write fails as a lock conflict does.
        tpb += char(isc_tpb_lock_timeout);
        tpb += char(4);
        for (int i = 0; i < 4; ++i) {
            tpb += char((static_cast<unsigned>(*lockTimeout) >> (8 * i)) & 0xFF);  // little endian
        }
    }
    return tpb;
}

void Transaction::commit() {
    ISC_STATUS_ARRAY status;
    api_->isc_commit_transaction(status, &handle_);
    ErrorMapping::check(*api_, status);
}

void Transaction::rollback() {
    ISC_STATUS_ARRAY status;
    api_->isc_rollback_transaction(status, &handle_);
    handle_ = 0;  // ended either way: a failed roll-back (connection lost) leaves nothing to end
    ErrorMapping::check(*api_, status);
}

bool Transaction::alive() noexcept {
    if (handle_ == 0) {
        return false;
    }
    const char items[] = {isc_info_tra_id};
    char buffer[32];
    ISC_STATUS_ARRAY status;
    api_->isc_transaction_info(status, &handle_, sizeof items, items, sizeof buffer, buffer);
    return !ErrorMapping::failed(status);
}

void Transaction::rollbackQuietly() noexcept {
    if (handle_ != 0) {
        ISC_STATUS_ARRAY status;
        api_->isc_rollback_transaction(status, &handle_);
        handle_ = 0;  // a failed roll-back (connection lost) leaves nothing to end later
    }
}

}  // namespace plusitem::firebird
