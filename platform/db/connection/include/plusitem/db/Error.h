#pragma once

#include <stdexcept>
#include <string>

#include "plusitem/db/Refusal.h"

namespace plusitem::db {

// Every failure of the data layers: the message is the text the user sees. A write the database
// refused also says why, where the driver could tell.
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message, Refusal refusal = Refusal::None)
        : std::runtime_error(message), refusal_(refusal) {}
    Refusal refusal() const { return refusal_; }

  private:
    Refusal refusal_;
};

// The silent end of an operation: the user has been told already and chose to stop. The error
// box shows nothing for it.
class Abort : public Error {
  public:
    Abort() : Error("Operation aborted") {}
};

}  // namespace plusitem::db
