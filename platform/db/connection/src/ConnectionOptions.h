#pragma once

// The driver's options and the time-outs, as the connection's parameters give them.

#include <optional>
#include <string>

#include "plusitem/db/Driver.h"
#include "plusitem/db/Parameters.h"

namespace plusitem::db {

// A whole number under key, if it is one.
std::optional<int> wholeNumber(const Parameters& p, const std::string& key);

// How long a write waits for a row another user holds (Lock Timeout), in seconds. A bad value
// is refused before anything connects (component names the connection in the message).
int lockTimeout(const Parameters& p, const std::string& component);

// How long one call to the server may go unanswered before it is broken off (Request Timeout).
int requestTimeout(const Parameters& p, const std::string& component);

// The options every connect gives the driver.
DriverOptions driverOptions(const Parameters& p, Isolation isolation, int lockWait,
                            int requestWait);

}  // namespace plusitem::db
