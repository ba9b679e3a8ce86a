// The configuration the connection reads at every connect: the per-user settings file, the
// connection file and the driver file, and the connect parameters composed from them. The input
// is the three files, split by a line "----8<----"; the driver file is given a first section
// that names the stub driver, so most inputs get as far as the driver's connect.
//
// The connection reads its files by name, so each input is written to three files; they live in
// memory (a tmpfs) where the machine has one: rewriting a file on a disk costs far more than the
// parsing (a truncation on ext4 took up to 30 ms), which held the target to a few runs a second.

#include <dlfcn.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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

bool inMemory(const char* path) {
    struct statfs fs {};
    return statfs(path, &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

const std::string& folder() {
    // Never destroyed, so that the clean-up at exit can still name it.
    static const std::string* dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        const std::string base = inMemory("/dev/shm") ? "/dev/shm" : tmp != nullptr ? tmp : "/tmp";
        auto* d = new std::string(base + "/plusitem-fuzz-config-" + std::to_string(getpid()));
        std::filesystem::create_directories(*d);
        return d;
    }();
    static const bool cleanUp = std::atexit([] {
                                    std::error_code ec;
                                    std::filesystem::remove_all(*dir, ec);
                                }) == 0;
    (void)cleanUp;
    return *dir;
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

// Whether text holds word (upper case) in any case, as the INI reader matches key names.
bool mentions(const std::string& text, const char* word) {
    const std::string w(word);
    return std::search(text.begin(), text.end(), w.begin(), w.end(), [](char t, char u) {
               return std::toupper(static_cast<unsigned char>(t)) == u;
           }) != text.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t from = 0;
    const std::string settings = part(input, from);
    const std::string connections = part(input, from);
    const std::string ownDrivers = part(input, from);
    const std::string drivers = "[Interbase]\nLibraryName=" PLUSITEM_STUB_DRIVER
                                "\nVendorLib=libclient.so\nGetDriverFunc=getSQLDriverINTERBASE\n" +
                                ownDrivers;

    // The settings may name other files: only those in the fuzz folder are read. (A text without
    // the keys' common word cannot name one, and needs no parsing here.)
    if (mentions(settings, "REGISTRY")) {
        const IniFile settingsIni = IniFile::parse(settings);
        for (const char* key : {"Connection Registry File", "Driver Registry File"}) {
            const std::string named = trimmed(settingsIni.value("DBExpress", key));
            if (!named.empty() && named.rfind(folder() + "/", 0) != 0) {
                return 0;
            }
        }
    }
    // Only the stub is ever loaded, whichever driver section the connection file names. Only a
    // driver file that names a library besides the stub's section can lead elsewhere.
    if (mentions(ownDrivers, "LIBRARYNAME")) {
        const IniFile connectionIni = IniFile::parse(connections);
        const IniFile driverIni = IniFile::parse(drivers);
        const std::string driverName = trimmed(connectionIni.value("Tovrel", "DriverName"));
        const std::string library = trimmed(driverIni.value(driverName, "LibraryName"));
        if (!library.empty() && library != PLUSITEM_STUB_DRIVER) {
            return 0;
        }
    }

    write(folder() + "/DBExpress.conf", settings);
    write(folder() + "/dbxconnections.ini", connections);
    write(folder() + "/dbxdrivers.ini", drivers);
    // What the stub noted for the input before is no evidence for this one.
    StubRecord* record = stubRecord();
    *record = StubRecord{};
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
