/*
 * Turns the settings read from the connection file into driver options. The two timeouts are
 * checked by seconds, with defaults of 10 and 30 seconds, and may throw, so they are read before
 * driverOptions, which takes them as plain numbers. The other settings are copied only when
 * present and are left unset otherwise, so the driver keeps its own default.
 */
#include "ConnectionOptions.h"

#include <cstdlib>

#include "plusitem/db/Error.h"
#include "plusitem/db/IniFile.h"

namespace plusitem::db {

namespace {

// An absent key gives no value; a present one is yes or no by Parameters::isYes.
std::optional<bool> yesNo(const Parameters& p, const std::string& key) {
    if (auto v = p.find(key)) {
        return Parameters::isYes(*v);
    }
    return std::nullopt;
}

constexpr int LongestTimeout = 3600;  // an hour: anything longer is a frozen dialog

// Seconds from 0 to an hour under key, or byDefault without it. A bad value is refused before
// anything connects, so a mistyped setting never turns into an endless wait.
int seconds(const Parameters& p, const std::string& key, int byDefault,
            const std::string& component) {
    const auto v = p.find(key);
    const std::string t = v ? trimmed(*v) : std::string();
    if (t.empty()) {
        return byDefault;
    }
    // The 9-digit limit keeps stoi from overflowing before the range check: "90" gives 90, "4000"
    // is refused, and "-5" or "1.5" fail the digit test.
    const bool digits = t.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || t.size() > 9 || std::stoi(t) > LongestTimeout) {
        throw Error(component + ": " + key + " must be a whole number of seconds from 0 to " +
                    std::to_string(LongestTimeout) + ", not '" + t + "'");
    }
    return std::stoi(t);
}

}  // namespace

std::optional<int> wholeNumber(const Parameters& p, const std::string& key) {
    const auto v = p.find(key);
    if (!v) {
        return std::nullopt;
    }
    const std::string t = trimmed(*v);
    char* end = nullptr;
    const long n = std::strtol(t.c_str(), &end, 10);
    // A value that is empty or not wholly a number gives none instead of an error: "3 " trims to
    // 3, and "3x" is ignored.
    if (t.empty() || *end != '\0') {
        return std::nullopt;
    }
    return static_cast<int>(n);
}

int lockTimeout(const Parameters& p, const std::string& component) {
    return seconds(p, "Lock Timeout", 10, component);
}

int requestTimeout(const Parameters& p, const std::string& component) {
    return seconds(p, "Request Timeout", 30, component);
}

DriverOptions driverOptions(const Parameters& p, Isolation isolation, int lockWait,
                            int requestWait) {
    DriverOptions options;
    if (p.has("HostName")) {
        options.hostName = p.name("HostName");
    }
    if (p.has("RoleName")) {
        options.roleName = p.name("RoleName");
    }
    options.waitOnLocks = yesNo(p, "WaitOnLocks");
    // Both timeouts are always set, from values already checked.
    options.lockTimeout = lockWait;
    options.commitRetain = yesNo(p, "CommitRetain");
    options.autoCommit = yesNo(p, "AutoCommit");
    options.blockingMode = p.find("BlockingMode");
    // An empty ServerCharSet counts as not set.
    if (const std::string cs = p.name("ServerCharSet"); !cs.empty()) {
        options.serverCharSet = cs;
    }
    options.isolation = isolation;
    options.sqlDialect = wholeNumber(p, "SQLDialect");
    options.osAuthentication = yesNo(p, "OS Authentication");
    options.serverPort = p.find("Server Port");
    options.multipleTransaction = yesNo(p, "Multiple Transaction");
    options.trimChar = yesNo(p, "Trim Char");
    options.customString = p.find("Custom String");
    options.connectionTimeout = p.find("Connection Timeout");
    options.requestTimeout = requestWait;
    return options;
}

}  // namespace plusitem::db
