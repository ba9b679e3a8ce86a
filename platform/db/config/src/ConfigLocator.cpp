/*
 * Works out the configuration paths: the settings file from XDG_CONFIG_HOME or HOME, the program
 * folder from /proc/self/exe, and the plug-in folder from the loader's record of the object that
 * holds this code. connectionFile and driverFile read the settings INI afresh on each call and
 * fall back to a fixed name in the program folder.
 */
#include "plusitem/db/ConfigLocator.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "plusitem/db/IniFile.h"
#include "plusitem/db/Parameters.h"

namespace plusitem::db {

ConfigLocator::ConfigLocator()
    : ConfigLocator(defaultSettingsFile(), hostProgramFolder(), ownFolder()) {}

ConfigLocator::ConfigLocator(std::string settingsFile, std::string programFolder,
                             std::string plugInFolder)
    : settingsFile_(std::move(settingsFile)),
      programFolder_(std::move(programFolder)),
      plugInFolder_(std::move(plugInFolder)) {}

std::string ConfigLocator::defaultSettingsFile() {
    std::string base;
    // An empty variable counts as unset; with only HOME=/home/u the result is
    // /home/u/.config/Borland/DBExpress.conf, and with neither it is empty, which turns off the
    // settings and the layout file.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    return base + "/Borland/DBExpress.conf";
}

std::string ConfigLocator::hostProgramFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read the folder is empty, and the fallback names become
    // /dbxconnections.ini and /dbxdrivers.ini.
    return ec ? std::string() : exe.parent_path().string();
}

std::string ConfigLocator::ownFolder() {
    Dl_info info{};
    // dladdr finds the loaded object that contains this function's address; when it cannot, the
    // executable's folder is used.
    if (dladdr(reinterpret_cast<const void*>(&ConfigLocator::ownFolder), &info) == 0 ||
        info.dli_fname == nullptr || *info.dli_fname == '\0') {
        return hostProgramFolder();
    }
    // The name the loader was given; a relative one is taken from where the process stands now.
    std::error_code ec;
    const auto file = std::filesystem::weakly_canonical(info.dli_fname, ec);
    if (ec) {
        return hostProgramFolder();
    }
    return file.parent_path().string();
}

std::optional<std::string> ConfigLocator::setting(const std::string& valueName) const {
    if (settingsFile_.empty()) {
        return std::nullopt;
    }
    const auto ini = IniFile::load(settingsFile_);
    if (!ini) {
        return std::nullopt;
    }
    // Parameters::name trims the value, so a missing file, section or key, or a value of blanks
    // only, gives nullopt.
    const std::string value = Parameters(ini->section("DBExpress")).name(valueName);
    if (value.empty()) {
        return std::nullopt;
    }
    return value;
}

std::string ConfigLocator::connectionFile() const {
    return setting("Connection Registry File").value_or(programFolder_ + "/dbxconnections.ini");
}

std::string ConfigLocator::layoutFile() const {
    if (settingsFile_.empty()) {
        return {};
    }
    // For /home/u/.config/Borland/DBExpress.conf this gives /home/u/.config/Borland/Plus_item.ini.
    return (std::filesystem::path(settingsFile_).parent_path() / "Plus_item.ini").string();
}

std::string ConfigLocator::driverFile() const {
    return setting("Driver Registry File").value_or(programFolder_ + "/dbxdrivers.ini");
}

}  // namespace plusitem::db
