#pragma once

#include <optional>
#include <string>

namespace plusitem::db {

// Finds the two configuration files. The per-user settings that say where they are live in an
// INI file (by default $XDG_CONFIG_HOME/Borland/DBExpress.conf), section [DBExpress], values
// "Connection Registry File" and "Driver Registry File"; without a value, each file lies in the
// folder of the host program's executable.
class ConfigLocator {
  public:
    ConfigLocator();  // the user's settings file and the running program's folder
    ConfigLocator(std::string settingsFile, std::string programFolder);

    std::string connectionFile() const;
    std::string driverFile() const;
    const std::string& programFolder() const { return programFolder_; }

    static std::string defaultSettingsFile();
    // The folder of the running process's executable (/proc/self/exe), not of any library.
    static std::string hostProgramFolder();

  private:
    std::optional<std::string> setting(const std::string& valueName) const;
    std::string settingsFile_;
    std::string programFolder_;
};

}  // namespace plusitem::db
