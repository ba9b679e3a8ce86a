#include "plusitem/ui/NoSessionBus.h"

#include <cstdlib>

namespace plusitem::ui {

namespace {

constexpr char kVariable[] = "DBUS_SESSION_BUS_ADDRESS";

}  // namespace

NoSessionBus::NoSessionBus() {
    if (std::getenv(kVariable) == nullptr) {
        // An address of a kind libdbus does not know: refused without a connection attempt.
        set_ = setenv(kVariable, "disabled:", 0) == 0;
    }
}

NoSessionBus::~NoSessionBus() {
    if (set_) {
        unsetenv(kVariable);
    }
}

}  // namespace plusitem::ui
