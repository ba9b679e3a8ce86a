#pragma once

#include <ibase.h>

#include "ClientApi.h"
#include "plusitem/db/Driver.h"

namespace plusitem::firebird {

// Where a failure happened: a missing or unusable database file means "connection failed" only
// while attaching; later the same status is an ordinary server error.
enum class Phase { Attach, Work };

// Turns Firebird status vectors into DriverError: the code from the table in ErrorMapping.cpp,
// the message the server's whole text.
class ErrorMapping {
  public:
    static bool failed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }
    // Whether the status names the error code anywhere among its errors.
    static bool holds(const ISC_STATUS* status, ISC_STATUS code);
    // The driver code for a status vector (driver_code::None when no code fits).
    static int codeOf(const ISC_STATUS* status, Phase phase);
    // What kind of refused write the status reports (Refusal::None for any other failure).
    static db::Refusal refusalOf(const ISC_STATUS* status);
    // Every line of the status, as fb_interpret writes it, joined by CR LF.
    static std::string messageOf(const ClientApi& api, const ISC_STATUS* status);
    static db::DriverError toError(const ClientApi& api, const ISC_STATUS* status, Phase phase);
    // Throws when the call that filled status failed.
    static void check(const ClientApi& api, const ISC_STATUS* status, Phase phase = Phase::Work) {
        if (failed(status)) {
            throw toError(api, status, phase);
        }
    }
};

}  // namespace plusitem::firebird
