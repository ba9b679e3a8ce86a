/*
 * Test helpers for everything outside the code under test: unique scratch folders, SQL scripts run
 * through isql-fb, BIG5 text, and Firebird databases that are either copied from a per-process
 * schema template or created on the shared test server. Other helpers freeze that server, open a
 * driver connection that bypasses the configuration files, write the configuration files the
 * library reads, switch them to the fault-injecting driver, and turn a thrown database error into
 * text a test can compare.
 */
#include "TestSupport.h"

#include <dlfcn.h>
#include <iconv.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include "plusitem/db/DriverLoader.h"
#include "plusitem/db/Error.h"
#include "plusitem/db/IniFile.h"
#include "plusitem/db/SqlConnection.h"

namespace fs = std::filesystem;
using plusitem::db::Value;

namespace plusitem::test {

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

// The process number plus a counter for this process, such as "4711-3", keeps names apart both
// across parallel test processes and between calls within one process.
std::string uniqueSuffix() {
    static std::atomic<int> counter{0};
    return std::to_string(getpid()) + "-" + std::to_string(++counter);
}

}  // namespace

// remove_all first, so nothing left under the same name by an earlier run stays in the new folder.
std::string freshDir(const std::string& name) {
    const fs::path dir = fs::path(PLUSITEM_TEST_TMP) / (name + "-" + uniqueSuffix());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// The script's output and errors go to out.txt; on a non-zero exit that text becomes the exception
// message, and the folder is removed only after success. extraArgs is inserted without quoting.
void runIsql(const std::string& script, const std::string& extraArgs) {
    const std::string dir = freshDir("isql");
    const std::string in = dir + "/in.sql";
    const std::string out = dir + "/out.txt";
    writeFile(in, script);
    const std::string cmd =
        "isql-fb -q -b -m " + extraArgs + " -i '" + in + "' > '" + out + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    if (rc != 0) {
        throw std::runtime_error("isql-fb failed: " + readFile(out));
    }
    fs::remove_all(dir);
}

std::string big5(const std::string& utf8) {
    iconv_t cd = iconv_open("CP950", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("iconv has no CP950");
    }
    std::string in = utf8;
    // CP950 uses at most two bytes for a character that UTF-8 encodes in at least one, so twice
    // the input always fits; "中" (3 bytes) gets a 10-byte buffer, leaves dstLeft 8 and is trimmed
    // to 2 bytes.
    std::string out(in.size() * 2 + 4, '\0');
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) {
        throw std::runtime_error("text not encodable in code page 950: " + utf8);
    }
    out.resize(out.size() - dstLeft);
    return out;
}

namespace {

// A database with the project's schema, made once in this process and removed at its end: the
// engine takes most of a second to create one, a copy of the file takes milliseconds.
class SchemaTemplate {
  public:
    // One isql run creates the file, applies the schema, commits, and then applies the live
    // updates, all in BIG_5.
    SchemaTemplate() : dir_(freshDir("template")), owner_(getpid()) {
        runIsql("CREATE DATABASE '" + path() + "' DEFAULT CHARACTER SET BIG_5;\n" +
                    readFile(PLUSITEM_SCHEMA_SQL) + "\nCOMMIT;\n" +
                    readFile(PLUSITEM_LIVE_UPDATES_SQL),
                "-ch BIG_5");
    }
    ~SchemaTemplate() {
        // A forked child inherits this object, and only the process that made the template removes
        // its folder.
        if (getpid() == owner_) {  // not in a child that ends without exec
            std::error_code ec;
            fs::remove_all(dir_, ec);
        }
    }
    std::string path() const { return dir_ + "/schema.fdb"; }

  private:
    std::string dir_;
    pid_t owner_;
};

// The template is built on the first call and removed when the process exits; later calls reuse
// its path.
std::string schemaTemplate() {
    static const SchemaTemplate made;
    return made.path();
}

bool blank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

// With the schema, the template is copied and extraSql runs only if it contains more than
// whitespace. Without it, an empty BIG_5 database is created and extraSql runs in the same script.
TestDatabase::TestDatabase(const std::string& name, const std::string& extraSql, bool withSchema) {
    path_ = freshDir("db") + "/" + name + ".fdb";
    if (withSchema) {
        fs::copy_file(schemaTemplate(), path_);
        if (!blank(extraSql)) {
            runIsql("CONNECT '" + path_ + "';\n" + extraSql + "\nCOMMIT;\n", "-ch BIG_5");
        }
        return;
    }
    runIsql(
        "CREATE DATABASE '" + path_ + "' DEFAULT CHARACTER SET BIG_5;\n" + extraSql + "\nCOMMIT;\n",
        "-ch BIG_5");
}

TestDatabase::~TestDatabase() {
    std::error_code ec;
    // The whole folder made by freshDir goes, including anything the test left next to the file.
    fs::remove_all(fs::path(path_).parent_path(), ec);
}

// Environment variables take precedence. Otherwise every ISC_PASSWORD= line in the file is read,
// the last one wins, and surrounding double quotes are removed, so ISC_PASSWORD="abc" gives abc.
ServerSettings serverSettings() {
    ServerSettings s;
    if (const char* host = std::getenv("PLUSITEM_FB_SERVER")) {
        s.host = host;
    }
    if (const char* pw = std::getenv("PLUSITEM_FB_PASSWORD")) {
        s.password = pw;
    } else {
        // Debian keeps the SYSDBA password of its Firebird set-up here.
        std::ifstream in("/etc/firebird/3.0/SYSDBA.password");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("ISC_PASSWORD=", 0) == 0) {
                std::string v = line.substr(13);
                if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
                    v = v.substr(1, v.size() - 2);
                }
                s.password = v;
            }
        }
    }
    return s;
}

ServerDatabase::ServerDatabase(const std::string& name) {
    const ServerSettings s = serverSettings();
    // The server runs as its own user, which may not reach into the build tree (a checkout in a
    // private folder): its databases live in a folder of their own under /tmp.
    const fs::path base = "/tmp/plusitem-server-tests";
    fs::create_directories(base);
    // World-writable with the sticky bit, so test runs under different users can add folders here
    // without deleting each other's.
    fs::permissions(base, fs::perms::all | fs::perms::sticky_bit);
    const std::string dir = (base / (name + "-" + uniqueSuffix())).string();
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::all);
    path_ = dir + "/" + name + ".fdb";
    std::string script =
        "CREATE DATABASE '" + s.host + ":" + path_ + "' DEFAULT CHARACTER SET BIG_5;\n";
    script += readFile(PLUSITEM_SCHEMA_SQL) + "\nCOMMIT;\n" + readFile(PLUSITEM_LIVE_UPDATES_SQL);
    // isql-fb reads the server credentials from these variables, and they are cleared again so
    // that later code in the process does not see them.
    setenv("ISC_USER", s.user.c_str(), 1);
    setenv("ISC_PASSWORD", s.password.c_str(), 1);
    runIsql(script, "-ch BIG_5");
    unsetenv("ISC_PASSWORD");
    unsetenv("ISC_USER");
}

ServerDatabase::~ServerDatabase() {
    std::error_code ec;
    fs::remove_all(fs::path(path_).parent_path(), ec);
}

// Returns 0 when the variable is unset or the file has no readable number, which makes
// FrozenServer throw.
int serverPid() {
    const char* file = std::getenv("PLUSITEM_FB_SERVER_PIDFILE");
    int pid = 0;
    if (file != nullptr) {
        std::ifstream(file) >> pid;
    }
    return pid;
}

// The server stays stopped until this object is destroyed, which sends SIGCONT.
FrozenServer::FrozenServer(int pid) : pid_(pid) {
    if (pid_ <= 0 || ::kill(pid_, SIGSTOP) != 0) {
        throw std::runtime_error("cannot stop the test server (process " + std::to_string(pid_) +
                                 ")");
    }
}

FrozenServer::~FrozenServer() {
    ::kill(pid_, SIGCONT);
}

std::string ServerDatabase::connectString() const {
    // The same host:path form that CREATE DATABASE used.
    return serverSettings().host + ":" + path_;
}

// Loads the real Firebird driver directly, without any configuration file, and connects with the
// BIG_5 character set and dialect 3.
DirectLink::DirectLink(const std::string& database, const std::string& user,
                       const std::string& password) {
    auto entry = plusitem::db::DriverLoader::load(PLUSITEM_FB_DRIVER, "getSQLDriverINTERBASE", {});
    plusitem::db::Driver* driver = nullptr;
    if (entry("libfbclient.so.2", "", &driver) != 0 || driver == nullptr) {
        throw std::runtime_error("the Firebird client library cannot be loaded");
    }
    driver_.reset(driver);
    connection_ = driver_->createConnection();
    plusitem::db::DriverOptions options;
    options.serverCharSet = "BIG_5";
    options.sqlDialect = 3;
    connection_->connect(database, user, password, options);
}

DirectLink::~DirectLink() {
    // Errors from disconnect are swallowed so that the destructor never throws.
    try {
        connection_->disconnect();
    } catch (...) {
    }
}

// Each call runs in its own read-committed transaction; a failure rolls it back and is rethrown.
void DirectLink::exec(const std::string& sql, const std::vector<Value>& params) {
    connection_->beginTransaction(plusitem::db::Isolation::ReadCommitted);
    try {
        connection_->prepare(sql)->execute(params);
    } catch (...) {
        connection_->rollback();
        throw;
    }
    connection_->commit();
}

// The first hold opens a transaction and later holds add to it, so the changes stay uncommitted
// until release rolls them back or commit ends them.
void DirectLink::hold(const std::string& sql, const std::vector<Value>& params) {
    if (!holding_) {
        connection_->beginTransaction(plusitem::db::Isolation::ReadCommitted);
        holding_ = true;
    }
    connection_->prepare(sql)->execute(params);
}

void DirectLink::release() {
    if (holding_) {
        holding_ = false;
        connection_->rollback();
    }
}

void DirectLink::commit() {
    if (holding_) {
        holding_ = false;
        connection_->commit();
    }
}

std::vector<std::vector<Value>> DirectLink::query(const std::string& sql,
                                                  const std::vector<Value>& params) {
    std::vector<std::vector<Value>> rows;
    auto statement = connection_->prepare(sql);
    auto cursor = statement->open(params);
    std::vector<Value> row;
    // The row buffer is reused by every fetch, and each filled row is copied into the result.
    while (cursor->fetch(row)) {
        rows.push_back(row);
    }
    return rows;
}

TestConfig::TestConfig(const std::string& name) : dir_(freshDir(name)) {}

void TestConfig::writeConnections(const std::string& text) const {
    writeFile(dir_ + "/dbxconnections.ini", text);
}

void TestConfig::writeDrivers(const std::string& text) const {
    writeFile(dir_ + "/dbxdrivers.ini", text);
}

// The settings file names both registry files in this folder; the returned folder is the one that
// contains Borland/DBExpress.conf.
std::string TestConfig::writeUserSettings() const {
    const std::string home = dir_ + "/xdg";
    std::filesystem::create_directories(home + "/Borland");
    std::ofstream(home + "/Borland/DBExpress.conf")
        << "[DBExpress]\nConnection Registry File=" << dir_
        << "/dbxconnections.ini\nDriver Registry File=" << dir_ << "/dbxdrivers.ini\n";
    return home;
}

void TestConfig::writeStandard(const std::string& database, const std::string& extraLines,
                               const std::string& user, const std::string& password) const {
    // The "Tovrel" connection that connectError opens, on the Interbase driver entry written just
    // below.
    writeConnections("[Tovrel]\nDriverName=Interbase\nDatabase=" + database +
                     "\nUser_Name=" + user + "\nPassword=" + password +
                     "\nServerCharSet=BIG_5\nSQLDialect=3\nInterbase TransIsolation=ReadCommited\n"
                     "WaitOnLocks=True\n" +
                     extraLines);
    writeDrivers(std::string("[Interbase]\nLibraryName=") + PLUSITEM_FB_DRIVER +
                 "\nVendorLib=libfbclient.so.2\nGetDriverFunc=getSQLDriverINTERBASE\n");
}

plusitem::db::ConfigLocator TestConfig::locator() const {
    // No per-user settings file: both files are found in the folder given as the program's.
    return plusitem::db::ConfigLocator(dir_ + "/no-settings.conf", dir_);
}

FaultInjection::FaultInjection() {
    // dlopen of a path that is already loaded returns that same library, so these functions steer
    // the instance the driver loader uses; RTLD_NODELETE keeps it mapped while the resolved
    // pointers are in use.
    void* library = dlopen(PLUSITEM_FAULT_DRIVER, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (library == nullptr) {
        throw std::runtime_error(std::string("cannot load the fault driver: ") + dlerror());
    }
    // Takes the pointer type from the member it assigns, and throws with the name of any export
    // the library lacks.
    auto resolve = [library](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        if (function == nullptr) {
            throw std::runtime_error(std::string("the fault driver lacks ") + name);
        }
    };
    resolve(reset_, "plusitemFaultReset");
    resolve(arm_, "plusitemFaultArm");
    resolve(calls_, "plusitemFaultCalls");
    resolve(fired_, "plusitemFaultFired");
    resolve(message_, "plusitemFaultMessage");
    resolve(hold_, "plusitemFaultHold");
    resolve(awaitHeld_, "plusitemFaultAwaitHeld");
    resolve(release_, "plusitemFaultRelease");
}

void FaultInjection::useIn(const TestConfig& config) {
    // The same Interbase entry as writeStandard's, except that it points at the fault driver.
    config.writeDrivers(std::string("[Interbase]\nLibraryName=") + PLUSITEM_FAULT_DRIVER +
                        "\nVendorLib=libfbclient.so.2\nGetDriverFunc=getSQLDriverINTERBASE\n");
}

// Only plusitem::db::Error is turned into its message; any other exception passes through, and a
// call that does not throw gives "no error".
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const plusitem::db::Error& e) {
        return e.what();
    }
    return "no error";
}

std::string connectError(const TestConfig& config) {
    plusitem::db::SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    try {
        c.open();
    } catch (const plusitem::db::Error& e) {
        // A failed open must leave the connection Closed; any other state is marked with a "not
        // closed: " prefix.
        const bool closed = c.state() == plusitem::db::SqlConnection::State::Closed;
        return closed ? std::string(e.what()) : "not closed: " + std::string(e.what());
    }
    return "connected";
}

}  // namespace plusitem::test
