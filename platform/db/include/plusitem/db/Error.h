#pragma once

#include <stdexcept>
#include <string>

namespace plusitem::db {

// Every failure of the data layers: the message is the text the user sees.
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace plusitem::db
