#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plusitem/db/Driver.h"

namespace plusitem::db {

// Opens a driver library and resolves its entry point. Loaded libraries stay loaded for the life
// of the process: a client library with a running embedded engine must not be unloaded.
class DriverLoader {
  public:
    // library: a path, or a bare file name looked for in each of folders in turn (empty ones
    // skipped) and then where the dynamic loader looks. Fails with "Unable to Load %s" /
    // "Unable to Find Procedure %s".
    static PlusItemDriverEntryPoint load(const std::string& library, const std::string& entryPoint,
                                         const std::vector<std::string>& folders);
};

}  // namespace plusitem::db
