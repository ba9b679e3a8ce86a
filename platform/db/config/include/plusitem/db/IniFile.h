#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plusitem::db {

// A parsed INI file: sections in square brackets, lines of key=value. Section and key names are
// matched without regard to case; blanks around names are ignored, values are kept as written
// (less the line end). Lines starting with ';' or '#' are comments.
class IniFile {
  public:
    using Lines = std::vector<std::pair<std::string, std::string>>;

    static std::optional<IniFile> load(const std::string& path);  // nullopt: no such file
    static IniFile parse(const std::string& text);

    bool hasSection(const std::string& section) const;
    // The section's key=value lines in file order; empty for an absent section.
    Lines section(const std::string& section) const;
    std::string value(const std::string& section, const std::string& key) const;

  private:
    std::vector<std::pair<std::string, Lines>> sections_;
};

bool equalsIgnoreCase(const std::string& a, const std::string& b);
std::string trimmed(const std::string& s);

}  // namespace plusitem::db
