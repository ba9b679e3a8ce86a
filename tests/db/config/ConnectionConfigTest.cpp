// The connection's configuration rules, against the stub driver that records what it is given.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../../support/StubDriver.h"
#include "TestSupport.h"
#include "plusitem/db/ConfigLocator.h"
#include "plusitem/db/Error.h"
#include "plusitem/db/SqlConnection.h"

using plusitem::db::ConfigLocator;
using plusitem::db::Isolation;
using plusitem::db::SqlConnection;
using plusitem::test::TestConfig;

namespace {

// Returns the stub driver's shared record. RTLD_NOLOAD yields a handle only when the connection
// under test has already mapped the library, so the record read is the one the driver wrote into;
// otherwise the library is loaded here with RTLD_NODELETE so it stays mapped. The record comes
// from calling the exported plusitemStubRecord function, and the reference points into the
// library's own storage.
StubRecord& stub() {
    void* handle = dlopen(PLUSITEM_STUB_DRIVER, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        handle = dlopen(PLUSITEM_STUB_DRIVER, RTLD_NOW | RTLD_NODELETE);
    }
    // The function takes no arguments and returns a pointer to the record, which is dereferenced
    // on return.
    auto fn = reinterpret_cast<StubRecord* (*)()>(dlsym(handle, "plusitemStubRecord"));
    return *fn();
}

// A driver section whose LibraryName is the stub's path and whose GetDriverFunc is the entry point
// the stub exports. Tests that need a driver that loads and connects write this text to the driver
// file.
const std::string kStubDrivers = std::string("[Interbase]\nLibraryName=") + PLUSITEM_STUB_DRIVER +
                                 "\nVendorLib=libfbclient.so.2\n"
                                 "GetDriverFunc=getSQLDriverINTERBASE\n";

// One row of the failure table. The name becomes the test's name through the lambda given to
// INSTANTIATE_TEST_SUITE_P, so it must be a valid, unique test name.
struct FailureCase {
    const char* name;
    const char* connections;  // nullptr: no connection file
    const char* drivers;      // nullptr: no driver file; "" : the stub driver section
    const char* message;      // "%dir" stands for the configuration folder
};

class ConnectFailure : public testing::TestWithParam<FailureCase> {};

// Writes only the files the case asks for, then compares the text connectError reports for this
// configuration with the expected message.
TEST_P(ConnectFailure, FailsWithItsMessage) {
    const FailureCase& c = GetParam();
    TestConfig config("cfg");
    if (c.connections != nullptr) {
        config.writeConnections(c.connections);
    }
    if (c.drivers != nullptr) {
        // An empty string picks the stub's driver section; any other text is written as given, so
        // a case can make the driver file itself the cause of the failure.
        config.writeDrivers(*c.drivers == '\0' ? kStubDrivers : c.drivers);
    }
    std::string expected = c.message;
    // Only the first "%dir" is replaced, and 4 is its length. For example, with the folder
    // /tmp/cfg, "'%dir/dbxconnections.ini'" becomes "'/tmp/cfg/dbxconnections.ini'".
    if (auto pos = expected.find("%dir"); pos != std::string::npos) {
        expected.replace(pos, 4, config.dir());
    }
    EXPECT_EQ(plusitem::test::connectError(config), expected);
}

// A connection section that passes every check on the connection file, so that cases using it can
// fail only because of the driver file.
const char* kGood = "[Tovrel]\nDriverName=Interbase\nDatabase=stubdb\nUser_Name=u\n";

// A Database of the form "fail:code:text" makes the stub refuse the connect. The code is shown in
// hex (21 as [0x0015], 12 as [0x000C]), code 0 leaves only the server text, and an unknown code
// such as 99 is named. Each timeout's value is quoted as written after trimming, so ' -5' is
// reported as '-5'. A lower-case key is still checked, and a value far past the int range, such as
// 99999999999, is rejected with its own text.
INSTANTIATE_TEST_SUITE_P(
    Configuration, ConnectFailure,
    testing::Values(
        FailureCase{"NoConnectionFile", nullptr, "",
                    "Driver/Connection Registry File '%dir/dbxconnections.ini' not found"},
        FailureCase{"NoTovrelSection", "[Other]\nDriverName=Interbase\n", "",
                    "Missing DriverName property"},
        FailureCase{"NoDriverName", "[Tovrel]\nDatabase=x\n", "", "Missing DriverName property"},
        FailureCase{"NoDriverFile", kGood, nullptr,
                    "SQLConnection1: DLL/Shared Library Name not Set"},
        FailureCase{"NoDriverSection", kGood, "[Other]\nLibraryName=x.so\nVendorLib=y.so\n",
                    "SQLConnection1: DLL/Shared Library Name not Set"},
        FailureCase{"EmptyLibraryName", kGood, "[Interbase]\nLibraryName=\nVendorLib=y.so\n",
                    "SQLConnection1: DLL/Shared Library Name not Set"},
        FailureCase{"EmptyVendorLib", kGood, "[Interbase]\nLibraryName=x.so\nVendorLib=  \n",
                    "SQLConnection1: DLL/Shared Library Name not Set"},
        FailureCase{"EmptyDatabase", "[Tovrel]\nDriverName=Interbase\nDatabase=  \n", "",
                    "Missing Database property"},
        FailureCase{"NoDatabase", "[Tovrel]\nDriverName=Interbase\n", "",
                    "Missing Database property"},
        FailureCase{"DriverNotLoadable", kGood,
                    "[Interbase]\nLibraryName=libno-such-driver.so\nVendorLib=y.so\n"
                    "GetDriverFunc=getSQLDriverINTERBASE\n",
                    "Unable to Load libno-such-driver.so"},
        FailureCase{"EntryPointMissing", kGood,
                    "[Interbase]\nLibraryName=" PLUSITEM_BROKEN_DRIVER
                    "\nVendorLib=y.so\nGetDriverFunc=getSQLDriverINTERBASE\n",
                    "Unable to Find Procedure getSQLDriverINTERBASE"},
        FailureCase{"ClientNotLoadable", kGood,
                    "[Interbase]\nLibraryName=" PLUSITEM_STUB_DRIVER
                    "\nVendorLib=missing-client.so\nGetDriverFunc=getSQLDriverINTERBASE\n",
                    "Unable to Load missing-client.so"},
        FailureCase{"DriverCodeAndServerText",
                    "[Tovrel]\nDriverName=Interbase\nDatabase=fail:21:host down\n", "",
                    "dbExpress Error: [0x0015]: Connection failed\r\nSQL Server Error: host down"},
        FailureCase{"DriverCodeOnly", "[Tovrel]\nDriverName=Interbase\nDatabase=fail:12:\n", "",
                    "dbExpress Error: [0x000C] Invalid Username/Password"},
        FailureCase{"ServerTextOnly",
                    "[Tovrel]\nDriverName=Interbase\nDatabase=fail:0:no such table\n", "",
                    "SQL Server Error: no such table"},
        FailureCase{"UnknownCode", "[Tovrel]\nDriverName=Interbase\nDatabase=fail:99:\n", "",
                    "dbExpress Error: Unknown Error Code '99'"},
        FailureCase{"LockTimeoutNotANumber",
                    "[Tovrel]\nDriverName=Interbase\nDatabase=x\nLock Timeout=abc\n", "",
                    "SQLConnection1: Lock Timeout must be a whole number of seconds from 0 to "
                    "3600, not 'abc'"},
        FailureCase{"LockTimeoutNegative",
                    "[Tovrel]\nDriverName=Interbase\nDatabase=x\nLock Timeout= -5\n", "",
                    "SQLConnection1: Lock Timeout must be a whole number of seconds from 0 to "
                    "3600, not '-5'"},
        FailureCase{"LockTimeoutOverAnHour",
                    "[Tovrel]\nDriverName=Interbase\nDatabase=x\nlock timeout=3601\n", "",
                    "SQLConnection1: Lock Timeout must be a whole number of seconds from 0 to "
                    "3600, not '3601'"},
        FailureCase{"LockTimeoutFraction",
                    "[Tovrel]\nDriverName=Interbase\nDatabase=x\nLock Timeout=1.5\n", "",
                    "SQLConnection1: Lock Timeout must be a whole number of seconds from 0 to "
                    "3600, not '1.5'"},
        FailureCase{"RequestTimeoutNotANumber",
                    "[Tovrel]\nDriverName=Interbase\nDatabase=x\nRequest Timeout=half\n", "",
                    "SQLConnection1: Request Timeout must be a whole number of seconds from 0 "
                    "to 3600, not 'half'"},
        FailureCase{"RequestTimeoutOverAnHour",
                    "[Tovrel]\nDriverName=Interbase\nDatabase=x\nRequest Timeout=7200\n", "",
                    "SQLConnection1: Request Timeout must be a whole number of seconds from 0 "
                    "to 3600, not '7200'"},
        // 資料庫在 3 秒內沒有回應，已中斷連線。尚未存檔的修改仍保留。
        FailureCase{
            "CallBrokenOffAfterTheBound", "[Tovrel]\nDriverName=Interbase\nDatabase=fail:26:3\n",
            "",
            "\xB8\xEA\xAE\xC6\xAE\x77\xA6\x62\x20\x33\x20\xAC\xED\xA4\xBA\xA8\x53\xA6\xB3"
            "\xA6\x5E\xC0\xB3\xA1\x41\xA4\x77\xA4\xA4\xC2\x5F\xB3\x73\xBD\x75\xA1\x43\xA9\x7C"
            "\xA5\xBC\xA6\x73\xC0\xC9\xAA\xBA\xAD\xD7\xA7\xEF\xA4\xB4\xAB\x4F\xAF\x64\xA1\x43"},
        FailureCase{"LockTimeoutHuge",
                    "[Tovrel]\nDriverName=Interbase\nDatabase=x\nLock Timeout=99999999999\n", "",
                    "SQLConnection1: Lock Timeout must be a whole number of seconds from 0 to "
                    "3600, not '99999999999'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Where a driver library named without a folder is found: beside the host program, then beside
// the plug-in, then wherever the dynamic loader looks.
struct LookupCase {
    // Used both as the test's name and, through the lambda at instantiation, as its suffix.
    const char* name;
    const char* library;  // LibraryName
    bool besideProgram;   // a copy of the stub driver lies in the program's folder
    bool besidePlugIn;    // ... in the plug-in's folder
    const char* result;   // "program" or "plug-in": whose copy was loaded; else the error
};

class DriverLookup : public testing::TestWithParam<LookupCase> {};

// Builds a program folder and a plug-in folder under the test folder, puts copies of the stub,
// under the case's library name, in the folders the case marks, and writes both configuration
// files into the program folder.
TEST_P(DriverLookup, LooksBesideTheProgramThenThePlugInThenTheLoadersPath) {
    const LookupCase& c = GetParam();
    TestConfig config("lookup");
    const std::string program = config.dir() + "/program";
    const std::string plugIn = config.dir() + "/plug-in";
    for (const auto& [folder, present] :
         {std::pair{program, c.besideProgram}, std::pair{plugIn, c.besidePlugIn}}) {
        std::filesystem::create_directories(folder);
        if (present) {
            // The copy keeps the stub's code but takes the case's file name, so the lookup can
            // only find it by that name in that folder.
            std::filesystem::copy_file(PLUSITEM_STUB_DRIVER, folder + "/" + c.library);
        }
    }
    // With no settings file, the locator takes both configuration files from the program folder,
    // so they are written there.
    std::ofstream(program + "/dbxconnections.ini") << kGood;
    std::ofstream(program + "/dbxdrivers.ini")
        << "[Interbase]\nLibraryName=" << c.library
        << "\nVendorLib=libfbclient.so.2\nGetDriverFunc=getSQLDriverINTERBASE\n";
    // The settings file named here is never created, which leaves the program folder as the place
    // for the configuration files; plugIn is given as the folder to search after the program's.
    SqlConnection connection("SQLConnection1", "Tovrel",
                             ConfigLocator(program + "/no-settings.conf", program, plugIn));
    // errorOf gives "no error" when open() succeeds, and otherwise the error's text.
    const std::string outcome = plusitem::test::errorOf([&] { connection.open(); });
    // Asks the loader, without loading anything, whether the library at this full path is already
    // mapped. Because the two copies have different paths, this tells which folder's copy open()
    // loaded.
    auto loaded = [&](const std::string& folder) {
        const std::string file = folder + "/" + c.library;
        return dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr;
    };
    // The program folder is checked first, so when both copies exist and the program's was taken,
    // the result is "program". When neither copy is mapped, the error text itself becomes the
    // result.
    const std::string result = loaded(program) ? "program" : loaded(plugIn) ? "plug-in" : outcome;
    EXPECT_EQ(result, c.result);
    // A found copy must also have connected without error, not merely been loaded.
    if (result == "program" || result == "plug-in") {
        EXPECT_EQ(outcome, "no error");
    }
}

// The cases give the order of the search. Both copies present: the program's wins. Only the
// plug-in's: that one. Neither, but the name is one the system loader can resolve: that library
// loads, and the failure is the missing entry point. A name found nowhere gives "Unable to Load".
INSTANTIATE_TEST_SUITE_P(
    Order, DriverLookup,
    testing::Values(LookupCase{"ProgramFolderFirst", "libdbxstub.so", true, true, "program"},
                    LookupCase{"ThenThePlugInsFolder", "libdbxstub.so", false, true, "plug-in"},
                    // Found by the loader in the system's folders: loaded, but it is no driver.
                    LookupCase{"ThenTheLoadersPath", "libfbclient.so.2", false, false,
                               "Unable to Find Procedure getSQLDriverINTERBASE"},
                    LookupCase{"NowhereFails", "libdbxstub.so", false, false,
                               "Unable to Load libdbxstub.so"}),
    [](const auto& info) { return std::string(info.param.name); });

// On one SqlConnection, a connect that fails with code 99 and no server text reports the previous
// failure's text rather than the unknown-code message that a fresh connection gives in the
// UnknownCode case.
TEST(Connection, PreviousErrorStandsInForAnEmptyOne) {
    TestConfig config("cfg");
    config.writeDrivers(kStubDrivers);
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    // The files are written after the connection is built, so the connection reads them when it
    // connects, not when it is constructed.
    config.writeConnections("[Tovrel]\nDriverName=Interbase\nDatabase=fail:0:first failure\n");
    EXPECT_THROW(c.open(), plusitem::db::Error);
    c.close();  // the next connect reads the file again
    config.writeConnections("[Tovrel]\nDriverName=Interbase\nDatabase=fail:99:\n");
    try {
        c.open();
        FAIL() << "connected";
    } catch (const plusitem::db::Error& e) {
        EXPECT_STREQ(e.what(), "SQL Server Error: first failure");
    }
}

// Key names match without regard to case. Database and ErrorResourceFile are trimmed, and
// User_Name reaches the driver untrimmed while the schema derived from it is trimmed. VendorLib
// comes from the driver file, and a key the connection does not know stays readable through
// params().
TEST(Connection, PassesParametersToTheDriver) {
    TestConfig config("cfg");
    config.writeDrivers(kStubDrivers);
    config.writeConnections(
        "[Tovrel]\ndrivername=Interbase\nDATABASE=  /data/shop.fdb  \nUser_Name= clerk \n"
        "Password=secret\nRoleName=RoleName\nSQLDialect=1\nServerCharSet=BIG_5\nBlobSize=64\n"
        "ErrorResourceFile= errs.msg \nHostName=pos1\nUnknownKey=kept\n");
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    c.open();
    const StubRecord& r = stub();
    EXPECT_EQ(r.database, "/data/shop.fdb");
    // The blanks written around the name are kept.
    EXPECT_EQ(r.user, " clerk ");
    EXPECT_EQ(r.password, "secret");
    // The schema is the user name with its blanks removed: " clerk " gives "clerk".
    EXPECT_EQ(r.schema, "clerk");
    EXPECT_EQ(r.blobSize, 64);
    EXPECT_EQ(r.errorResourceFile, "errs.msg");
    EXPECT_EQ(r.vendorLib, "libfbclient.so.2");
    EXPECT_EQ(r.options.roleName, "RoleName");
    EXPECT_EQ(r.options.sqlDialect, 1);
    EXPECT_EQ(r.options.serverCharSet, "BIG_5");
    EXPECT_EQ(r.options.hostName, "pos1");
    // Keys that are absent are not passed at all.
    EXPECT_FALSE(r.options.waitOnLocks.has_value());
    EXPECT_FALSE(r.options.commitRetain.has_value());
    EXPECT_FALSE(r.options.serverPort.has_value());
    EXPECT_EQ(c.params().value("UnknownKey"), "kept");
    EXPECT_EQ(c.state(), SqlConnection::State::Open);
    // The quote used for identifiers on this driver is the double quote.
    EXPECT_EQ(c.identifierQuote(), "\"");
}

// An empty ServerCharSet is left out, as an absent key would be. With no BlobSize key, the driver
// is given -1.
TEST(Connection, EmptyServerCharSetIsNotPassedAndBlobSizeDefaultsToAll) {
    TestConfig config("cfg");
    config.writeDrivers(kStubDrivers);
    config.writeConnections("[Tovrel]\nDriverName=Interbase\nDatabase=x\nServerCharSet=\n");
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    c.open();
    EXPECT_FALSE(stub().options.serverCharSet.has_value());
    EXPECT_EQ(stub().blobSize, -1);
}

struct YesNoCase {
    const char* value;
    bool yes;
};

class YesNoRule : public testing::TestWithParam<YesNoCase> {};

// Both keys follow the same rule: after trimming, only "true" in any case gives yes. Any other
// value, including an empty one, is still passed, as false, unlike an empty ServerCharSet, which
// is not passed at all.
TEST_P(YesNoRule, OnlyTrueInAnyCaseIsYes) {
    TestConfig config("cfg");
    config.writeDrivers(kStubDrivers);
    config.writeConnections(
        std::string("[Tovrel]\nDriverName=Interbase\nDatabase=x\nWaitOnLocks=") + GetParam().value +
        "\nTrim Char=" + GetParam().value + "\n");
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    c.open();
    // Comparing the optional value with a bool also requires it to be present, so these cases show
    // that a written key is always passed.
    EXPECT_EQ(stub().options.waitOnLocks, GetParam().yes);
    EXPECT_EQ(stub().options.trimChar, GetParam().yes);
}

INSTANTIATE_TEST_SUITE_P(Values, YesNoRule,
                         testing::Values(YesNoCase{"True", true}, YesNoCase{"TRUE", true},
                                         YesNoCase{" true ", true}, YesNoCase{"yes", false},
                                         YesNoCase{"1", false}, YesNoCase{"False", false},
                                         YesNoCase{"", false}));

// The two waits: Lock Timeout ten seconds and Request Timeout thirty unless the section says
// otherwise (0: no wait on a lock, no bound on a request).
struct TimeoutCase {
    // Written on its own line after the Database line; nullptr leaves both defaults in force.
    const char* line;  // nullptr: neither key
    int lockSeconds;
    int requestSeconds;
};

class TimeoutRule : public testing::TestWithParam<TimeoutCase> {};

// Each case sets at most one of the two keys, so the other must keep its default: 10 seconds for
// locks and 30 for requests.
TEST_P(TimeoutRule, DefaultsUnlessTheSectionSaysOtherwise) {
    TestConfig config("cfg");
    config.writeDrivers(kStubDrivers);
    const char* line = GetParam().line;
    config.writeConnections(std::string("[Tovrel]\nDriverName=Interbase\nDatabase=x\n") +
                            (line != nullptr ? std::string(line) + "\n" : ""));
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    c.open();
    EXPECT_EQ(stub().options.lockTimeout, GetParam().lockSeconds);
    EXPECT_EQ(stub().options.requestTimeout, GetParam().requestSeconds);
}

// An empty value keeps the default, key case and blanks around the value are ignored, and 0 and
// 3600 are both accepted as the ends of the range.
INSTANTIATE_TEST_SUITE_P(Values, TimeoutRule,
                         testing::Values(TimeoutCase{nullptr, 10, 30},
                                         TimeoutCase{"Lock Timeout=", 10, 30},
                                         TimeoutCase{"Lock Timeout=2", 2, 30},
                                         TimeoutCase{"LOCK TIMEOUT= 30 ", 30, 30},
                                         TimeoutCase{"Lock Timeout=0", 0, 30},
                                         TimeoutCase{"Lock Timeout=3600", 3600, 30},
                                         TimeoutCase{"Request Timeout=3", 10, 3},
                                         TimeoutCase{"request timeout= 0 ", 10, 0},
                                         TimeoutCase{"Request Timeout=3600", 10, 3600}));

struct IsolationCase {
    const char* value;
    Isolation isolation;
    // Written into the DriverName line, so it also builds the name of the isolation key.
    const char* driverName = "Interbase";  // as the connection section writes it
};

class IsolationRule : public testing::TestWithParam<IsolationCase> {};

// The isolation key is the driver's name, trimmed, followed by " TransIsolation". Its value is
// matched without regard to case, and a value that is not known, such as "Serializable", falls
// back to ReadCommitted. The same setting must reach the driver when a transaction begins.
TEST_P(IsolationRule, NamedByTheDriverName) {
    TestConfig config("cfg");
    config.writeDrivers(kStubDrivers);
    config.writeConnections(std::string("[Tovrel]\nDriverName=") + GetParam().driverName +
                            "\nDatabase=x\nInterbase TransIsolation=" + GetParam().value + "\n");
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    c.open();
    EXPECT_EQ(stub().options.isolation, GetParam().isolation);
    c.startTransaction();
    c.commit();
    // The stub records a transaction's start as "begin:" followed by the isolation's integer
    // value, and that is the first call it records for this connection.
    const std::string begin = "begin:" + std::to_string(static_cast<int>(GetParam().isolation));
    EXPECT_EQ(stub().calls.at(0), begin);
}

// Both spellings of ReadCommitted select the same level. The last two cases show that blanks and
// tabs around the driver's name still lead to the right key.
INSTANTIATE_TEST_SUITE_P(
    Values, IsolationRule,
    testing::Values(IsolationCase{"RepeatableRead", Isolation::RepeatableRead},
                    IsolationCase{"repeatableREAD", Isolation::RepeatableRead},
                    IsolationCase{"DirtyRead", Isolation::DirtyRead},
                    IsolationCase{"ReadCommited", Isolation::ReadCommitted},
                    IsolationCase{"ReadCommitted", Isolation::ReadCommitted},
                    IsolationCase{"Serializable", Isolation::ReadCommitted},
                    // Blanks around the driver's name are no part of it,
                    // in the key that the name builds as anywhere else.
                    IsolationCase{"RepeatableRead", Isolation::RepeatableRead, " Interbase "},
                    IsolationCase{"DirtyRead", Isolation::DirtyRead, "\tInterbase  "}));

// With DriverName=Fb, only "Fb TransIsolation" is read, and the key under the other driver's name
// is ignored, even though both are present.
TEST(Connection, IsolationKeyFollowsTheDriverName) {
    TestConfig config("cfg");
    config.writeDrivers("[Fb]\nLibraryName=" PLUSITEM_STUB_DRIVER
                        "\nVendorLib=v.so\nGetDriverFunc=getSQLDriverINTERBASE\n");
    config.writeConnections(
        "[Tovrel]\nDriverName=Fb\nDatabase=x\nInterbase TransIsolation=RepeatableRead\n"
        "Fb TransIsolation=DirtyRead\n");
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    c.open();
    EXPECT_EQ(stub().options.isolation, Isolation::DirtyRead);
}

// commit() before any connect reports that no transaction is active rather than trying to connect.
// startTransaction() connects on its own, at most one transaction may be open, and rollback() ends
// it, after which a second rollback() fails with the same message as the early commit().
TEST(Connection, TransactionMessages) {
    TestConfig config("cfg");
    config.writeDrivers(kStubDrivers);
    config.writeConnections("[Tovrel]\nDriverName=Interbase\nDatabase=single\n");
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the exception's
    // type.
    EXPECT_THROW(
        {
            try {
                c.commit();
            } catch (const plusitem::db::Error& e) {
                EXPECT_STREQ(e.what(), "SQLConnection1: There is no active transaction");
                throw;
            }
        },
        plusitem::db::Error);
    c.startTransaction();  // connects first
    EXPECT_EQ(c.transactionCount(), 1);
    try {
        c.startTransaction();
        FAIL() << "a second transaction started";
    } catch (const plusitem::db::Error& e) {
        EXPECT_STREQ(e.what(), "SQLConnection1: A transaction is already active");
    }
    c.rollback();
    EXPECT_EQ(c.transactionCount(), 0);
    try {
        c.rollback();
        FAIL() << "rolled back nothing";
    } catch (const plusitem::db::Error& e) {
        EXPECT_STREQ(e.what(), "SQLConnection1: There is no active transaction");
    }
}

// With no files, the connect inside startTransaction() fails with the missing-file message, and no
// transaction is counted.
TEST(Connection, TransactionOnAConnectionThatCannotOpen) {
    TestConfig config("cfg");  // no files at all
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    try {
        c.startTransaction();
        FAIL() << "started";
    } catch (const plusitem::db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("not found"), std::string::npos);
    }
    EXPECT_EQ(c.transactionCount(), 0);
}

// With the "notsupported" database, the stub answers that transactions are not supported, and this
// counts as success: the connection records the transaction as open and then as ended. With the
// "notx" database, no begin, commit or rollback reaches the driver, so the stub records no call.
TEST(Connection, NotSupportedCountsAsSuccessAndNoTransactionsMeansNothingHappens) {
    TestConfig config("cfg");
    config.writeDrivers(kStubDrivers);
    config.writeConnections("[Tovrel]\nDriverName=Interbase\nDatabase=notsupported\n");
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    c.startTransaction();
    EXPECT_TRUE(c.inTransaction());
    c.commit();
    EXPECT_FALSE(c.inTransaction());

    config.writeConnections("[Tovrel]\nDriverName=Interbase\nDatabase=notx\n");
    SqlConnection d("SQLConnection1", "Tovrel", config.locator());
    d.startTransaction();
    d.commit();
    d.rollback();
    EXPECT_TRUE(stub().calls.empty());
}

// The busy handler is called with true before the connect and with false after it, also when the
// connect throws, so a busy indicator is not left on after a failure.
TEST(Connection, BusyAroundConnectAndStatementsAlsoWhenTheyFail) {
    TestConfig config("cfg");
    config.writeDrivers(kStubDrivers);
    config.writeConnections("[Tovrel]\nDriverName=Interbase\nDatabase=fail:0:down\n");
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    std::vector<bool> busy;
    c.setBusyHandler([&](bool b) { busy.push_back(b); });
    EXPECT_THROW(c.open(), plusitem::db::Error);
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

// The second connect reads the connection file again. The file is changed while the connection is
// open, and close() then returns the state to Closed.
TEST(Connection, SecondConnectReadsChangedFiles) {
    TestConfig config("cfg");
    config.writeDrivers(kStubDrivers);
    config.writeConnections("[Tovrel]\nDriverName=Interbase\nDatabase=first\n");
    SqlConnection c("SQLConnection1", "Tovrel", config.locator());
    c.open();
    EXPECT_EQ(stub().database, "first");
    config.writeConnections("[Tovrel]\nDriverName=Interbase\nDatabase=second\n");
    c.close();
    EXPECT_EQ(c.state(), SqlConnection::State::Closed);
    c.open();
    EXPECT_EQ(stub().database, "second");
}

// Without a settings file, both files are taken from the given program folder. With one, a named
// file is used, and an empty value falls back to the program folder, as no value does.
TEST(ConfigLocator, SettingsFileNamesTheFilesElseTheProgramFolder) {
    TestConfig config("loc");
    const std::string settings = config.dir() + "/DBExpress.conf";
    ConfigLocator withoutValues(settings, "/opt/host");
    EXPECT_EQ(withoutValues.connectionFile(), "/opt/host/dbxconnections.ini");
    EXPECT_EQ(withoutValues.driverFile(), "/opt/host/dbxdrivers.ini");
    {
        std::ofstream out(settings);
        out << "[DBExpress]\nConnection Registry File=/etc/pos/conn.ini\nDriver Registry File=\n";
    }
    ConfigLocator withValues(settings, "/opt/host");
    EXPECT_EQ(withValues.connectionFile(), "/etc/pos/conn.ini");
    EXPECT_EQ(withValues.driverFile(),
              "/opt/host/dbxdrivers.ini");  // an empty value counts as none
}

// hostProgramFolder() is the folder of the running executable, read here through /proc/self/exe. A
// locator with no settings file looks for the connection file there.
TEST(ConfigLocator, ProgramFolderIsTheExecutablesNotTheLibrarys) {
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(ConfigLocator::hostProgramFolder(), exe.parent_path().string());
    ConfigLocator real("", ConfigLocator::hostProgramFolder());
    EXPECT_EQ(real.connectionFile(), exe.parent_path().string() + "/dbxconnections.ini");
    // Linked into a program rather than loaded as a plug-in, this code's folder is the program's.
    EXPECT_EQ(ConfigLocator::ownFolder(), exe.parent_path().string());
}

// When XDG_CONFIG_HOME is set, the settings file lies under it. When it is unset, the same subpath
// is taken under HOME/.config. The test changes the process's environment, and it leaves
// XDG_CONFIG_HOME unset when it ends.
TEST(ConfigLocator, DefaultSettingsFileFollowsXdgConfigHome) {
    setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(ConfigLocator::defaultSettingsFile(), "/tmp/xdg-test/Borland/DBExpress.conf");
    unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // When HOME is not set, the fallback case is not checked.
    if (home != nullptr) {
        EXPECT_EQ(ConfigLocator::defaultSettingsFile(),
                  std::string(home) + "/.config/Borland/DBExpress.conf");
    }
}

}  // namespace
