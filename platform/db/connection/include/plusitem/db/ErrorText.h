#pragma once

#include <string>

namespace plusitem::db {

// The fixed text of a driver error code from 1 to 25; empty for any other code.
std::string driverCodeText(int code);

// The user's text for a driver or server failure: "dbExpress Error: <code text>" and
// "SQL Server Error: <message>", joined by CR LF when both exist; without either, the previous
// error's text, or else "dbExpress Error: Unknown Error Code '<code>'".
std::string composeDriverError(int code, const std::string& serverMessage,
                               const std::string& previousError);

}  // namespace plusitem::db
