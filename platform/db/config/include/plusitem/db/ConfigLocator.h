#pragma once

#include <optional>
#include <string>

namespace plusitem::db {

// Finds the two configuration files. The per-user settings that say where they are live in an
// INI file (by default $XDG_CONFIG_HOME/Borland/DBExpress.conf), section [DBExpress], values
// "Connection Registry File" and "Driver Registry File"; without a value, each file lies in the
// folder of the host program's executable. It also knows the two folders where a driver library
// named without a folder is looked for: the host program's and the plug-in's, and where the
// dialog's own layout is kept.
class ConfigLocator {
  public:
    // The user's settings file, the running program's folder and this code's own folder.
    ConfigLocator();
    ConfigLocator(std::string settingsFile, std::string programFolder,
                  std::string plugInFolder = {});

    std::string connectionFile() const;
    std::string driverFile() const;
    // The dialog's remembered layout (window, column widths): a file of its own beside the
    // settings file, so that writing it never touches the settings; empty without a settings
    // file's place.
    std::string layoutFile() const;
    const std::string& programFolder() const { return programFolder_; }
    const std::string& plugInFolder() const { return plugInFolder_; }

    static std::string defaultSettingsFile();
    // The folder of the running process's executable (/proc/self/exe), not of any library.
    static std::string hostProgramFolder();
    // The folder of the file this code was loaded from: the plug-in's when it runs inside the
    // plug-in, the executable's when it is linked into a program.
    static std::string ownFolder();

  private:
    std::optional<std::string> setting(const std::string& valueName) const;
    std::string settingsFile_;
    std::string programFolder_;
    std::string plugInFolder_;
};

}  // namespace plusitem::db
