#pragma once

// What the stub driver library records about its last use; the tests read it through the
// exported function plusitemStubRecord.

#include <string>
#include <vector>

#include "plusitem/db/Driver.h"

struct StubRecord {
    std::string vendorLib;
    std::string errorResourceFile;
    std::string database;
    std::string user;
    std::string password;
    std::string schema;
    int blobSize = 0;
    plusitem::db::DriverOptions options;
    std::vector<std::string> calls;  // "begin:<isolation>", "commit", "rollback", "execute:<sql>"
};

// The database name chooses how the stub behaves:
//   "single"       supports only one open transaction
//   "notsupported" answers every transaction operation with "not supported"
//   "notx"         supports no transactions at all
//   "fail:<code>:<message>"  the connect fails with that code and message
//   "rows:<n>"     every statement affects n rows
extern "C" StubRecord* plusitemStubRecord();
