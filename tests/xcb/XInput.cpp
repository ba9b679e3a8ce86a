/*
 * Opens its own X connection on construction and marks itself usable only if the XTEST extension
 * answers. key and the click methods then send fake key and button events through that connection.
 * Each ends in settle, which flushes the events to the server and lets Qt run for 60 ms so it
 * handles what comes back.
 */
#include "XInput.h"

#include <QTest>
#include <QWidget>

// After Qt: Xlib's macros (None, KeyPress, ...) would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace plusitem::test {

namespace {

// Turns the stored void* back into the Display it holds, keeping Xlib types out of XInput.h.
Display* x(void* display) {
    return static_cast<Display*>(display);
}

}  // namespace

XInput::XInput() : display_(XOpenDisplay(nullptr)) {
    int event = 0, error = 0, major = 0, minor = 0;
    usable_ = display_ != nullptr &&
              XTestQueryExtension(x(display_), &event, &error, &major, &minor) == True;
}

XInput::~XInput() {
    if (display_ != nullptr) {
        XCloseDisplay(x(display_));
    }
}

void XInput::key(Sym sym, std::initializer_list<Sym> modifiers) {
    for (const Sym m : modifiers) {
        fakeKey(m, true);
    }
    fakeKey(sym, true);
    fakeKey(sym, false);
    // Walks backwards so modifiers release in reverse order: pressing Control then Alt releases
    // Alt first, then Control.
    for (auto m = modifiers.end(); m != modifiers.begin();) {
        fakeKey(*--m, false);
    }
    settle();
}

void XInput::click(const QWidget* widget, QPoint local) {
    clickAt(widget->mapToGlobal(local));
}

void XInput::clickAt(QPoint at) {
    // Screen -1 means the pointer's current screen. The pointer moves before the press so that
    // button 1 goes down at the target point.
    XTestFakeMotionEvent(x(display_), -1, at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(x(display_), 1, True, CurrentTime);
    XTestFakeButtonEvent(x(display_), 1, False, CurrentTime);
    settle();
}

void XInput::click(const QWidget* widget) {
    click(widget, widget->rect().center());
}

void XInput::settle() {
    XSync(x(display_), False);
    QTest::qWait(60);
}

void XInput::fakeKey(Sym sym, bool down) {
    XTestFakeKeyEvent(x(display_), XKeysymToKeycode(x(display_), sym), down ? True : False,
                      CurrentTime);
}

}  // namespace plusitem::test
