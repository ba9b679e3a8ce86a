#pragma once

namespace plusitem::ui {

// While it lives, a process without a D-Bus session bus (DBUS_SESSION_BUS_ADDRESS unset: a till)
// names an address that cannot be reached, so that Qt's first use of the session bus fails at once
// instead of starting a bus of its own (libdbus's autolaunch runs dbus-launch, whose dbus-daemon
// outlives the host). Qt keeps that first answer for the application's life. The host's
// environment is as it was once this is gone. On the thread that makes the application.
class NoSessionBus {
  public:
    NoSessionBus();
    ~NoSessionBus();
    NoSessionBus(const NoSessionBus&) = delete;
    NoSessionBus& operator=(const NoSessionBus&) = delete;

  private:
    bool set_ = false;
};

}  // namespace plusitem::ui
