#include "ErrorMapping.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace plusitem::firebird {

namespace {

// Firebird errors that carry a driver code; every other failure carries none (its message says
// it all):
//   login refused (isc_login)                              -> InvalidUserPassword (12), always
//   server unreachable, network failure, connection lost   -> ConnectionFailed (21), always
//   database file missing, unreadable or unusable          -> ConnectionFailed (21), at attach
constexpr std::array<ISC_STATUS, 1> kLogin = {isc_login};
constexpr std::array<ISC_STATUS, 13> kNetwork = {isc_network_error,
                                                 isc_net_connect_err,
                                                 isc_net_connect_listen_err,
                                                 isc_net_lookup_err,
                                                 isc_net_init_error,
                                                 isc_net_event_connect_err,
                                                 isc_net_event_listen_err,
                                                 isc_net_read_err,
                                                 isc_net_write_err,
                                                 isc_net_server_shutdown,
                                                 isc_net_event_connect_timeout,
                                                 isc_lost_db_connection,
                                                 isc_conn_lost};
constexpr std::array<ISC_STATUS, 8> kDatabaseUnavailable = {
    isc_io_error, isc_io_open_err,   isc_io_access_err, isc_unavailable,
    isc_shutdown, isc_bad_db_format, isc_wrong_ods,     isc_att_shutdown};

// Refused writes the user can resolve: a duplicate in a unique index or key, and a row another
// transaction holds (no wait, a deadlock or update conflict after the wait, the lock wait's end).
constexpr std::array<ISC_STATUS, 2> kDuplicateKey = {isc_unique_key_violation, isc_no_dup};
constexpr std::array<ISC_STATUS, 4> kLocked = {isc_lock_conflict, isc_deadlock, isc_update_conflict,
                                               isc_lock_timeout};

template <std::size_t N>
bool contains(const std::array<ISC_STATUS, N>& codes, ISC_STATUS code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Calls f for each error code (isc_arg_gds) of the vector, stopping at the warnings.
template <typename F>
void forEachCode(const ISC_STATUS* s, F f) {
    while (*s != isc_arg_end && *s != isc_arg_warning) {
        const ISC_STATUS kind = *s++;
        if (kind == isc_arg_gds) {
            f(*s++);
        } else if (kind == isc_arg_cstring) {
            s += 2;  // length and pointer
        } else {
            ++s;  // one argument: a string, a number, an OS error code, an SQL state
        }
    }
}

// A write that waited on a row whose holder then deleted it and committed: the engine says so
// only in words ("cannot update erased record", "cannot delete erased record").
bool erasedWhileWaiting(const ISC_STATUS* s) {
    while (*s != isc_arg_end && *s != isc_arg_warning) {
        const ISC_STATUS kind = *s++;
        if (kind == isc_arg_gds && *s == isc_random && s[1] == isc_arg_string) {
            const char* text = reinterpret_cast<const char*>(s[2]);
            if (text != nullptr && std::strstr(text, "erased record") != nullptr) {
                return true;
            }
        }
        s += kind == isc_arg_cstring ? 2 : 1;
    }
    return false;
}

}  // namespace

bool ErrorMapping::holds(const ISC_STATUS* status, ISC_STATUS code) {
    bool found = false;
    forEachCode(status, [&](ISC_STATUS gds) { found = found || gds == code; });
    return found;
}

int ErrorMapping::codeOf(const ISC_STATUS* status, Phase phase) {
    int code = db::driver_code::None;
    forEachCode(status, [&](ISC_STATUS gds) {
        if (code != db::driver_code::None) {
            return;
        }
        if (contains(kLogin, gds)) {
            code = db::driver_code::InvalidUserPassword;
        } else if (contains(kNetwork, gds) ||
                   (phase == Phase::Attach && contains(kDatabaseUnavailable, gds))) {
            code = db::driver_code::ConnectionFailed;
        }
    });
    return code;
}

db::Refusal ErrorMapping::refusalOf(const ISC_STATUS* status) {
    db::Refusal refusal = db::Refusal::None;
    forEachCode(status, [&](ISC_STATUS gds) {
        if (refusal != db::Refusal::None) {
            return;
        }
        if (contains(kDuplicateKey, gds)) {
            refusal = db::Refusal::DuplicateKey;
        } else if (contains(kLocked, gds)) {
            refusal = db::Refusal::Locked;
        }
    });
    if (refusal == db::Refusal::None && erasedWhileWaiting(status)) {
        refusal = db::Refusal::Locked;  // settled by what the row is now: gone
    }
    return refusal;
}

std::string ErrorMapping::messageOf(const ClientApi& api, const ISC_STATUS* status) {
    std::string message;
    const ISC_STATUS* cursor = status;
    char line[1024];
    while (api.fb_interpret(line, sizeof line, &cursor) > 0) {
        if (!message.empty()) {
            message += "\r\n";
        }
        message += line;
    }
    return message;
}

db::DriverError ErrorMapping::toError(const ClientApi& api, const ISC_STATUS* status, Phase phase) {
    return db::DriverError(codeOf(status, phase), messageOf(api, status), refusalOf(status));
}

}  // namespace plusitem::firebird
