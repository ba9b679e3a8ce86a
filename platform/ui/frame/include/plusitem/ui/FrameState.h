#pragma once

namespace plusitem::ui {

// The shapes a framed window takes through its caption buttons and window menu.
enum class FrameState { Normal, Maximized, Minimized, RolledUp };

}  // namespace plusitem::ui
