#pragma once

// Keys and clicks sent through the X server with the XTEST extension, as a user's keyboard and
// mouse send them: they reach the window that has the X input focus, or the one under the
// pointer, and activation follows the X server's own rules, not Qt's. Keys are X key symbols
// (XK_Return, XK_Alt_L, ... from <X11/keysym.h>, which defines only those names).

#include <X11/keysym.h>

#include <QPoint>
#include <initializer_list>

class QWidget;

namespace plusitem::test {

class XInput {
  public:
    using Sym = unsigned long;

    XInput();
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    bool usable() const { return usable_; }

    // A key with modifiers held (XK_Control_L, XK_Alt_L, XK_Shift_L), then what it caused.
    void key(Sym sym, std::initializer_list<Sym> modifiers = {});
    // A left click at a point of a widget (its centre by default), then what it caused.
    void click(const QWidget* widget, QPoint local);
    void click(const QWidget* widget);
    // A left click at a point of the screen, whoever's window lies there.
    void clickAt(QPoint global);
    // The events reach the X server, and Qt has had its time with what came back.
    void settle();

  private:
    void fakeKey(Sym sym, bool down);

    void* display_;  // the connection of our own, an X11 Display
    bool usable_ = false;
};

}  // namespace plusitem::test
