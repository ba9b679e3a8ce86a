#pragma once

#include <ibase.h>

#include <memory>
#include <optional>
#include <string>

#include "ClientApi.h"
#include "plusitem/db/Driver.h"

namespace plusitem::firebird {

enum class Access { ReadOnly, ReadWrite };

// One Firebird transaction handle. Started by the constructor; a transaction still open when the
// object goes is rolled back, so nothing is ever committed by accident.
class Transaction {
  public:
    Transaction(std::shared_ptr<const ClientApi> api, isc_db_handle* db, const std::string& tpb);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // The parameter block for an isolation, lock wait and access mode. A lock wait lasts at most
    // lockTimeout seconds (0: no wait at all; unset: no limit).
    static std::string parameterBlock(db::Isolation isolation, bool waitOnLocks, Access access,
                                      std::optional<int> lockTimeout = std::nullopt);

    isc_tr_handle* handle() { return &handle_; }
    bool active() const { return handle_ != 0; }
    // Asks the server whether the transaction still exists (one round trip through a server).
    bool alive() noexcept;
    void commit();
    void rollback();
    // For clean-up paths: errors are dropped, the handle is gone afterwards.
    void rollbackQuietly() noexcept;

  private:
    std::shared_ptr<const ClientApi> api_;
    isc_tr_handle handle_ = 0;
};

}  // namespace plusitem::firebird
