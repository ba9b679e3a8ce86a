#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plusitem::db {

// The connection's parameter list: key=value lines, keys matched without regard to case.
class Parameters {
  public:
    Parameters() = default;
    explicit Parameters(std::vector<std::pair<std::string, std::string>> lines)
        : lines_(std::move(lines)) {}

    std::optional<std::string> find(const std::string& key) const;
    std::string value(const std::string& key) const { return find(key).value_or(""); }
    bool has(const std::string& key) const { return find(key).has_value(); }
    // The value of key as the name of something (a driver and its section and keys, a library,
    // an entry point, a database, a file, a character set, a role, a host): blanks around it are
    // no part of the name. Every value that names something is read through here, so that one
    // name is the same name wherever it is used.
    std::string name(const std::string& key) const;
    // Yes only for "TRUE" in any case, blanks around it removed.
    static bool isYes(const std::string& value);
    const std::vector<std::pair<std::string, std::string>>& lines() const { return lines_; }

  private:
    std::vector<std::pair<std::string, std::string>> lines_;
};

}  // namespace plusitem::db
