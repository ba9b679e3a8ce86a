/*
 * Lookups over the parameter lines: find returns the value of the first line whose key matches
 * without regard to case, name trims it, and isYes accepts only TRUE.
 */
#include "plusitem/db/Parameters.h"

#include "plusitem/db/IniFile.h"

namespace plusitem::db {

std::optional<std::string> Parameters::find(const std::string& key) const {
    for (const auto& [k, v] : lines_) {
        if (equalsIgnoreCase(k, key)) {
            return v;
        }
    }
    return std::nullopt;
}

std::string Parameters::name(const std::string& key) const {
    return trimmed(value(key));
}

bool Parameters::isYes(const std::string& value) {
    // " true " is yes, while "yes", "1" and an empty value are not.
    return equalsIgnoreCase(trimmed(value), "TRUE");
}

}  // namespace plusitem::db
