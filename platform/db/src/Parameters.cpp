/*
 * Looks keys up among stored lines without regard to case, the first match winning, and reads TRUE
 * values.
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

// Compared without regard to case after trimming; "yes" and "1" give false.
bool Parameters::isYes(const std::string& value) {
    return equalsIgnoreCase(trimmed(value), "TRUE");
}

}  // namespace plusitem::db
