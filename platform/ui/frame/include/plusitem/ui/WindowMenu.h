#pragma once

#include <memory>

#include "plusitem/ui/FrameState.h"

class QAction;
class QMenu;
class QWidget;

namespace plusitem::ui {

// The window menu of our frame, built afresh for the window's current state each time it opens.
class WindowMenu {
  public:
    enum class Command { Minimize, Maximize, Restore, RollUp, Close };

    // Each action carries its Command as data (an int).
    static std::unique_ptr<QMenu> create(FrameState state, QWidget* parent);
    static Command commandOf(const QAction* action);

    static bool offers(Command command, FrameState state);
};

}  // namespace plusitem::ui
