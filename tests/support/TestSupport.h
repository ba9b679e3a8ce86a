#pragma once

// Test fixtures over a real Firebird database: fresh database files created with isql-fb from the
// project's schema, a direct driver link that plays "the other user", and configuration files.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plusitem/db/ConfigLocator.h"
#include "plusitem/db/Driver.h"
#include "plusitem/db/Value.h"

namespace plusitem::test {

// A fresh, empty folder under the build tree's test folder.
std::string freshDir(const std::string& name);

// Runs isql-fb on a script; throws std::runtime_error with its output when it fails.
void runIsql(const std::string& script, const std::string& extraArgs = "");

// Code page 950 bytes from UTF-8 text (iconv), so that tests can be written in UTF-8.
std::string big5(const std::string& utf8);

// A database file created embedded, with the project's schema unless told otherwise.
class TestDatabase {
  public:
    explicit TestDatabase(const std::string& name, const std::string& extraSql = "",
                          bool withSchema = true);
    ~TestDatabase();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The Firebird server on 127.0.0.1 that the test command starts; tests that need it skip with a
// clear message when PLUSITEM_FB_SERVER is not set.
struct ServerSettings {
    std::string host;  // empty: no server for this run
    std::string user = "SYSDBA";
    std::string password;  // from PLUSITEM_FB_PASSWORD or the machine's Firebird set-up
};
ServerSettings serverSettings();

// The test server's process, as the test command records it (PLUSITEM_FB_SERVER_PIDFILE); 0 when
// it is not known.
int serverPid();

// The test server stopped (SIGSTOP) as a frozen machine or a dead switch leaves it, its
// connections open, for this object's life; it goes on (SIGCONT) whatever happens.
class FrozenServer {
  public:
    explicit FrozenServer(int pid);
    ~FrozenServer();
    FrozenServer(const FrozenServer&) = delete;
    FrozenServer& operator=(const FrozenServer&) = delete;

  private:
    int pid_;
};

// A database created through the server, in a folder the server's user can write.
class ServerDatabase {
  public:
    explicit ServerDatabase(const std::string& name);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;
    const std::string& path() const { return path_; }  // the file's path
    std::string connectString() const;                 // host:path

  private:
    std::string path_;
};

// A connection straight through the driver library, outside everything under test, used to set
// up rows and to act as a second user.
class DirectLink {
  public:
    explicit DirectLink(const std::string& database, const std::string& user = "SYSDBA",
                        const std::string& password = "");
    ~DirectLink();
    void exec(const std::string& sql, const std::vector<plusitem::db::Value>& params = {});
    std::vector<std::vector<plusitem::db::Value>> query(
        const std::string& sql, const std::vector<plusitem::db::Value>& params = {});
    // Runs sql in a transaction that stays open, holding its row locks, until release() rolls
    // it back (or the link goes). Further holds join the open transaction; release() without
    // one does nothing.
    void hold(const std::string& sql, const std::vector<plusitem::db::Value>& params = {});
    void release();
    // Commits the held transaction instead, as a terminal that saves its change.
    void commit();

  private:
    std::unique_ptr<plusitem::db::Driver> driver_;
    std::unique_ptr<plusitem::db::DriverConnection> connection_;
    bool holding_ = false;
};

// Writes dbxconnections.ini and dbxdrivers.ini into a folder that stands for the host program's
// folder, and hands out a locator that finds them there.
class TestConfig {
  public:
    explicit TestConfig(const std::string& name);
    const std::string& dir() const { return dir_; }
    void writeConnections(const std::string& text) const;
    void writeDrivers(const std::string& text) const;
    // A Tovrel section for database (embedded unless it names a host) and the Firebird driver.
    void writeStandard(const std::string& database, const std::string& extraLines = "",
                       const std::string& user = "SYSDBA", const std::string& password = "") const;
    plusitem::db::ConfigLocator locator() const;
    // A per-user settings folder (XDG_CONFIG_HOME) whose Borland/DBExpress.conf names these
    // files, as a till's does for a host program that is not beside them; its path.
    std::string writeUserSettings() const;

  private:
    std::string dir_;
};

// The fault-injecting driver library (FaultDriver.h), loaded by the test itself so that it can
// steer the library that the connection loads later by the same path.
class FaultInjection {
  public:
    FaultInjection();  // throws std::runtime_error when the library cannot be loaded
    // Points config's driver file at the fault driver (the connection file stays as written).
    static void useIn(const TestConfig& config);

    void reset() const { reset_(); }
    void arm(const std::string& kind, int nth) const { arm_(kind.c_str(), nth); }
    void disarm() const { arm_("", 0); }
    int calls(const std::string& kind) const { return calls_(kind.c_str()); }
    int fired() const { return fired_(); }
    std::string message() const { return message_(); }
    // Holds the nth call of kind from now on at its end until release (see FaultDriver.h).
    void hold(const std::string& kind, int nth) const { hold_(kind.c_str(), nth); }
    void awaitHeld() const { awaitHeld_(); }
    void release() const { release_(); }

  private:
    void (*reset_)() = nullptr;
    void (*arm_)(const char*, int) = nullptr;
    int (*calls_)(const char*) = nullptr;
    int (*fired_)() = nullptr;
    const char* (*message_)() = nullptr;
    void (*hold_)(const char*, int) = nullptr;
    void (*awaitHeld_)() = nullptr;
    void (*release_)() = nullptr;
};

// A point that work on another thread passes only once the test has opened it: the test decides
// when that work goes on.
class Gate {
  public:
    void open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void pass() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// The message of the error f raises, or "no error".
std::string errorOf(const std::function<void()>& f);

// Connects SQLConnection1 over config: the error's text, or "connected". A failed connect must
// leave the connection closed; anything else is reported as "not closed: <text>".
std::string connectError(const TestConfig& config);

}  // namespace plusitem::test
