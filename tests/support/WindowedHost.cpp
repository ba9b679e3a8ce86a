// plusitem-windowed-host PLUGIN ARRANGEMENT [OPTIONS]: a host that is not a Qt program. It draws
// its own top-level windows with plain xcb, arranged as ARRANGEMENT says, prints which of them the
// dialog should be the transient of ("expect <window>" or "expect none"), runs the dialog through
// the plug-in's exports and prints "ITEM_ID: <id>" once it returns. The options and what they
// print are HostHarness.h's.
//
//   one             one window of its own, holding the input focus
//   focus-lower     two windows; the lower one holds the focus
//   wm-active       two windows; the focus is on the first, but the window manager's
//                   _NET_ACTIVE_WINDOW names the second
//   framed          one window inside a frame, as a reparenting window manager keeps it; the
//                   frame holds the focus
//   other-process   one window that says it belongs to another process
//   other-machine   one window of this process number on another machine
//   till            one large window of its own at the screen's corner, holding the input focus,
//                   that counts the clicks and keys it is given
//   none            no window at all
//   no-x            no connection to any X server of its own (the display may not be there);
//                   also prints "ShowDlg: <result>"

#include <dlfcn.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "HostHarness.h"

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r != nullptr ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

std::string machineName() {
    char name[HOST_NAME_MAX + 1] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

class Display {
  public:
    Display() : c_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(c_) != 0) {
            std::fprintf(stderr, "cannot connect to the X server\n");
            std::exit(2);
        }
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    }
    ~Display() { xcb_disconnect(c_); }

    xcb_window_t root() const { return screen_->root; }

    // A window with the given parent; pid and machine written as a toolkit writes them (none
    // when pid is 0).
    xcb_window_t window(xcb_window_t parent, std::uint32_t pid, const std::string& machine, int x,
                        std::uint16_t width = 300, std::uint16_t height = 200) {
        const xcb_window_t w = xcb_generate_id(c_);
        const std::uint32_t values[] = {screen_->white_pixel,
                                        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_KEY_PRESS};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, parent, static_cast<int16_t>(x), 10, width,
                          height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const char title[] = "till";
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom(c_, "_NET_WM_NAME"),
                            atom(c_, "UTF8_STRING"), 8, sizeof title - 1, title);
        if (pid != 0) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom(c_, "_NET_WM_PID"),
                                XCB_ATOM_CARDINAL, 32, 1, &pid);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom(c_, "WM_CLIENT_MACHINE"),
                                XCB_ATOM_STRING, 8, static_cast<uint32_t>(machine.size()),
                                machine.c_str());
        }
        xcb_map_window(c_, w);
        return w;
    }

    void focus(xcb_window_t w) {
        sync();  // the window is viewable before it takes the focus
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    }

    void setActive(xcb_window_t w) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root(), atom(c_, "_NET_ACTIVE_WINDOW"),
                            XCB_ATOM_WINDOW, 32, 1, &w);
        activeSet_ = true;
    }

    void clearActive() {
        if (activeSet_) {
            xcb_delete_property(c_, root(), atom(c_, "_NET_ACTIVE_WINDOW"));
        }
        sync();
    }

    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    // The clicks and keys that came to the host's windows, all of them read.
    int takeInput() {
        sync();
        int count = 0;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            const int type = e->response_type & 0x7F;
            count += type == XCB_BUTTON_PRESS || type == XCB_KEY_PRESS ? 1 : 0;
            std::free(e);
        }
        return count;
    }

  private:
    xcb_connection_t* c_;
    xcb_screen_t* screen_;
    bool activeSet_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    namespace host = plusitem::test::host;
    host::listDescriptorsIfAsked(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: plusitem-windowed-host PLUGIN ARRANGEMENT [OPTIONS]\n");
        return 2;
    }
    const host::Options options = host::parseOptions(argc, argv, 3);
    host::setOwnSignals();
    host::prepareProbes(options);
    const std::string arrangement = argv[2];
    const auto pid = static_cast<std::uint32_t>(getpid());
    const std::string here = machineName();

    const bool noX = arrangement == "no-x";
    std::optional<Display> display;
    if (!noX) {
        display.emplace();
    }
    xcb_window_t expected = XCB_WINDOW_NONE;
    if (noX) {
        // nothing of its own on the screen
    } else if (Display& x = *display; arrangement == "one") {
        expected = x.window(x.root(), pid, here, 10);
        x.focus(expected);
    } else if (arrangement == "focus-lower") {
        expected = x.window(x.root(), pid, here, 10);
        x.window(x.root(), pid, here, 200);
        x.focus(expected);
    } else if (arrangement == "wm-active") {
        const xcb_window_t first = x.window(x.root(), pid, here, 10);
        expected = x.window(x.root(), pid, here, 200);
        x.focus(first);
        x.setActive(expected);
    } else if (arrangement == "framed") {
        const xcb_window_t frame = x.window(x.root(), 0, here, 10);
        expected = x.window(frame, pid, here, 0);
        x.focus(frame);
    } else if (arrangement == "till") {
        expected = x.window(x.root(), pid, here, 0, 1000, 700);
        x.focus(expected);
    } else if (arrangement == "other-process") {
        x.focus(x.window(x.root(), static_cast<std::uint32_t>(getppid()), here, 10));
    } else if (arrangement == "other-machine") {
        x.focus(x.window(x.root(), pid, here + "-elsewhere", 10));
    } else if (arrangement != "none") {
        std::fprintf(stderr, "unknown arrangement %s\n", argv[2]);
        return 2;
    }
    if (display) {
        display->sync();
    }
    if (expected != XCB_WINDOW_NONE) {
        std::printf("expect %u\n", static_cast<unsigned>(expected));
    } else {
        std::printf("expect none\n");
    }
    std::fflush(stdout);

    host::report(options, "start");
    host::Plugin plugin(argv[1]);
    host::report(options, "loaded");
    std::int32_t shown = 0;
    if (options.firstThread) {
        host::say("first-thread " + std::to_string(plugin.showFromThread()));
    }
    for (int n = 1; n <= options.dialogs; ++n) {
        host::report(options, "before " + std::to_string(n));
        shown = plugin.show();
        host::report(options, "after " + std::to_string(n));
        if (options.dialogs > 1 || options.showSignals || arrangement == "till") {
            host::say(host::dialogLine(n, shown));
        }
        if (arrangement == "till") {
            host::say("input " + std::to_string(display->takeInput()));
        }
    }
    if (options.thread) {
        host::say("thread " + std::to_string(plugin.showFromThread()));
    }
    if (noX) {
        std::printf("ShowDlg: %d\n", static_cast<int>(shown));
    }
    std::printf("ITEM_ID: %s\n", plugin.newId());
    std::fflush(stdout);
    if (options.waitTerm) {
        host::say("waiting");
        for (;;) {
            pause();
        }
    }
    plugin.unload();
    host::report(options, "unloaded");
    if (display) {
        display->clearActive();
    }
    host::finish(options);
    return 0;
}
