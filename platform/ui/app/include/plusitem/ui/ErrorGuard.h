#pragma once

#include <QString>
#include <functional>

namespace plusitem::ui {

// The dialog's one error guard: every handler runs under it. An error is shown in the error box
// (an Abort silently) and goes no further, so no exception ever crosses Qt's event loop. Returns whether fn ended
// without an error.
bool guarded(const std::function<void()>& fn) noexcept;

// The caption of the error box: the host program's file name (from /proc/self/exe) without its
// folder, cut at its first full stop, every character after the first in lower case.
QString applicationTitle();

}  // namespace plusitem::ui
