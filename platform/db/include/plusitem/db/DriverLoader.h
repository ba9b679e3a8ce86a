#pragma once

#include <memory>
#include <string>

#include "plusitem/db/Driver.h"

namespace plusitem::db {

// Opens a driver library and resolves its entry point. Loaded libraries stay loaded for the life
// of the process: a client library with a running embedded engine must not be unloaded.
class DriverLoader {
  public:
    // library: a full path, or a bare file name looked for beside the host program first and
    // then where dlopen looks. Fails with "Unable to Load %s" / "Unable to Find Procedure %s".
    static PlusItemDriverEntryPoint load(const std::string& library, const std::string& entryPoint,
                                         const std::string& programFolder);
};

}  // namespace plusitem::db
