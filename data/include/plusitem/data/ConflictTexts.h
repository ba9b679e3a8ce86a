#pragma once

#include <string>

#include "plusitem/db/Conflict.h"

namespace plusitem::data {

// The item dialog's texts about a refused write, in code page 950 like every text of the data.
class ConflictTexts {
  public:
    // The conflict box's second line: what happened to the row.
    static std::string reason(db::ConflictReason reason);
    // What the database column shows for a row that is gone: "（已刪除）".
    static std::string gone();
};

}  // namespace plusitem::data
