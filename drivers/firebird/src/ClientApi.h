#pragma once

#include <ibase.h>

#include <memory>
#include <string>

namespace plusitem::firebird {

// The functions of the Firebird client library that the driver calls, resolved by name from the
// library that VendorLib names. The driver never links the client itself: the installation
// decides which client library, and with it embedded or server access, is used.
#define PLUSITEM_FB_CLIENT_FUNCTIONS(X) \
    X(isc_attach_database)              \
    X(isc_detach_database)              \
    X(isc_database_info)                \
    X(isc_start_transaction)            \
    X(isc_commit_transaction)           \
    X(isc_rollback_transaction)         \
    X(isc_transaction_info)             \
    X(isc_dsql_allocate_statement)      \
    X(isc_dsql_prepare)                 \
    X(isc_dsql_describe)                \
    X(isc_dsql_describe_bind)           \
    X(isc_dsql_execute)                 \
    X(isc_dsql_fetch)                   \
    X(isc_dsql_free_statement)          \
    X(isc_dsql_sql_info)                \
    X(isc_create_blob2)                 \
    X(isc_open_blob2)                   \
    X(isc_get_segment)                  \
    X(isc_put_segment)                  \
    X(isc_close_blob)                   \
    X(isc_cancel_blob)                  \
    X(isc_que_events)                   \
    X(fb_interpret)                     \
    X(fb_cancel_operation)

struct ClientApi {
#define PLUSITEM_FB_MEMBER(name) decltype(&::name) name = nullptr;
    PLUSITEM_FB_CLIENT_FUNCTIONS(PLUSITEM_FB_MEMBER)
#undef PLUSITEM_FB_MEMBER

    // Loads vendorLib (never unloaded again: an embedded engine may run inside it) and resolves
    // every function; null when the library cannot be loaded or lacks one of them.
    static std::shared_ptr<const ClientApi> load(const std::string& vendorLib);
};

}  // namespace plusitem::firebird
