// The configuration the connection reads at every connect: the per-user settings file, the
// connection file and the driver file, and the connect parameters composed from them. The input
// is the three files, split by a line "----8<----"; the driver file is given a first section
// that names the stub driver, so most inputs get as far as the driver's connect.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "StubDriver.h"
#include "plusitem/db/ConfigLocator.h"
#include "plusitem/db/Error.h"
#include "plusitem/db/IniFile.h"
#include "plusitem/db/SqlConnection.h"

using namespace plusitem::db;

namespace {

void require(bool ok) {
    if (!ok) {
        std::abort();
    }
}

const std::string& folder() {
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        const std::string d = std::string(base != nullptr ? base : "/tmp") +
                              "/plusitem-fuzz-config-" + std::to_string(getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

StubRecord* stubRecord() {
    static StubRecord* record = [] {
        void* stub = dlopen(PLUSITEM_STUB_DRIVER, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        require(stub != nullptr);
        auto* get = reinterpret_cast<StubRecord* (*)()>(dlsym(stub, "plusitemStubRecord"));
        require(get != nullptr);
        return get();
    }();
    return record;
}

std::string part(const std::string& input, std::size_t& from) {
    static const std::string cut = "\n----8<----\n";
    const std::size_t at = input.find(cut, from);
    const std::string piece =
        input.substr(from, at == std::string::npos ? std::string::npos : at - from);
    from = at == std::string::npos ? input.size() : at + cut.size();
    return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t from = 0;
    const std::string settings = part(input, from);
    const std::string connections = part(input, from);
    const std::string drivers = "[Interbase]\nLibraryName=" PLUSITEM_STUB_DRIVER
                                "\nVendorLib=libclient.so\nGetDriverFunc=getSQLDriverINTERBASE\n" +
                                part(input, from);

    // The settings may name other files: only those in the fuzz folder are read.
    const IniFile settingsIni = IniFile::parse(settings);
    for (const char* key : {"Connection Registry File", "Driver Registry File"}) {
        const std::string named = trimmed(settingsIni.value("DBExpress", key));
        if (!named.empty() && named.rfind(folder() + "/", 0) != 0) {
            return 0;
        }
    }
    // Only the stub is ever loaded, whichever driver section the connection file names.
    const IniFile connectionIni = IniFile::parse(connections);
    const IniFile driverIni = IniFile::parse(drivers);
    const std::string driverName = trimmed(connectionIni.value("Tovrel", "DriverName"));
    const std::string library = trimmed(driverIni.value(driverName, "LibraryName"));
    if (!library.empty() && library != PLUSITEM_STUB_DRIVER) {
        return 0;
    }

    write(folder() + "/DBExpress.conf", settings);
    write(folder() + "/dbxconnections.ini", connections);
    write(folder() + "/dbxdrivers.ini", drivers);
    StubRecord* record = stubRecord();
    SqlConnection connection("SQLConnection1", "Tovrel",
                             ConfigLocator(folder() + "/DBExpress.conf", folder()));
    try {
        connection.open();
    } catch (const Error& e) {
        require(e.what()[0] != '\0');
        require(connection.state() == SqlConnection::State::Closed);
        return 0;
    } catch (const std::logic_error&) {
        return 0;  // the stub's own reading of "fail:<code>:..." databases
    }
    // What reached the driver is what the section says.
    const Parameters& p = connection.params();
    require(!record->database.empty());
    require(record->database == trimmed(p.value("Database")));
    require(record->user == p.value("User_Name"));
    require(record->password == p.value("Password"));
    require(record->options.waitOnLocks ==
            (p.has("WaitOnLocks") ? std::optional<bool>(Parameters::isYes(p.value("WaitOnLocks")))
                                  : std::nullopt));
    if (record->options.serverCharSet) {
        require(!record->options.serverCharSet->empty());
    }
    connection.close();
    return 0;
}
