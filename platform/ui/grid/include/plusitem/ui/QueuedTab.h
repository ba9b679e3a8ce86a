#pragma once

namespace plusitem::ui {

// One Tab keystroke that follows the key being handled: queued now, delivered once the current
// event is fully processed, as a Tab press and release to whichever widget has the keyboard focus
// by then (an open pop-up list, a message box that opened meanwhile), and to nobody when no
// widget has it. Nothing goes through the window system.
class QueuedTab {
  public:
    static void post();
    // Delivers the keystroke now.
    static void deliver();
};

}  // namespace plusitem::ui
