#pragma once

#include <ibase.h>

#include <string>
#include <vector>

#include "ClientApi.h"
#include "Sqlda.h"
#include "plusitem/db/Value.h"

namespace plusitem::firebird {

// Puts positional values into a statement's input descriptor for one execution. Each value is
// sent in its own type (text as bytes, integers as scaled 64-bit, reals as doubles) and the
// server converts it to the parameter's type; blob parameters get a new blob with the bytes.
// The data stays in the binder, so it must live until the statement has run.
class ParamBinder {
  public:
    ParamBinder(const ClientApi& api, isc_db_handle* db, isc_tr_handle* tr)
        : api_(api), db_(db), tr_(tr) {}
    ParamBinder(const ParamBinder&) = delete;
    ParamBinder& operator=(const ParamBinder&) = delete;

    // described: the parameters as the server described them at prepare.
    void bind(Sqlda& input, const std::vector<XSQLVAR>& described,
              const std::vector<db::Value>& params);

  private:
    struct Slot {
        alignas(8) char fixed[sizeof(ISC_QUAD) > 8 ? sizeof(ISC_QUAD) : 8] = {};
        std::string bytes;
        short indicator = 0;
    };
    void bindOne(XSQLVAR& var, const XSQLVAR& described, const db::Value& value, Slot& slot);

    const ClientApi& api_;
    isc_db_handle* db_;
    isc_tr_handle* tr_;
    std::vector<Slot> slots_;
};

}  // namespace plusitem::firebird
