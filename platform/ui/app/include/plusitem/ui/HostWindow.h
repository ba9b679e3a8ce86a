#pragma once

#include <cstdint>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace plusitem::ui {

// The host program's active top-level window on the X server, whatever toolkit drew it: among the
// viewable client windows whose _NET_WM_PID is this process (and whose WM_CLIENT_MACHINE, when
// set, is this machine), the one the window manager calls active (_NET_ACTIVE_WINDOW), else the
// one holding the input focus, else the topmost. Window managers keep a dialog marked as the
// transient of that window above it and treat the window as blocked while the dialog runs.
class HostWindow {
  public:
    // The X window of the host's active top-level window, leaving out the windows in passedOver;
    // nothing without an X11 connection (another platform, no display) or such a window.
    static std::optional<std::uint32_t> active(const std::vector<std::uint32_t>& passedOver = {});
    // Every viewable top-level client window of this process but those in passedOver.
    static std::vector<std::uint32_t> all(const std::vector<std::uint32_t>& passedOver = {});
    // Qt's connection to the X server; none on another platform.
    static xcb_connection_t* connection();
};

}  // namespace plusitem::ui
