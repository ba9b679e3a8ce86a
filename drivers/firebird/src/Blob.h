#pragma once

#include <ibase.h>

#include <string>

#include "ClientApi.h"

namespace plusitem::firebird {

// Reads and writes whole blobs. The handle is always closed or cancelled again, also when a
// segment call fails.
class Blob {
  public:
    static std::string read(const ClientApi& api, isc_db_handle* db, isc_tr_handle* tr,
                            ISC_QUAD id);
    // Creates a blob holding bytes and returns its id, to be bound to a parameter.
    static ISC_QUAD write(const ClientApi& api, isc_db_handle* db, isc_tr_handle* tr,
                          const std::string& bytes);

  private:
    Blob(const ClientApi& api) : api_(api) {}
    ~Blob();
    const ClientApi& api_;
    isc_blob_handle handle_ = 0;
    bool writing_ = false;
};

}  // namespace plusitem::firebird
