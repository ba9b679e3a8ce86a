/*
 * Finds this process's own top-level X11 windows over Qt's xcb connection. Lookup walks the root
 * window's children and, within each, looks for the client window carrying _NET_WM_PID. It keeps a
 * window when that pid is getpid() and its WM_CLIENT_MACHINE, if set, is this host's name.
 * active() picks among them the one named by _NET_ACTIVE_WINDOW, else the one holding input focus,
 * else the topmost. Both public functions build a fresh Lookup, which interns its atoms again, and
 * return nothing without an X11 connection.
 */
#include "plusitem/ui/HostWindow.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace plusitem::ui {

namespace {

// Owns an xcb reply, which is malloc-allocated, and releases it with std::free.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

// A top-level window as the X server stacks it: the root's child (a window manager's frame, or
// the client itself without one) and the client window inside it that carries _NET_WM_PID.
struct TopLevel {
    xcb_window_t frame = XCB_WINDOW_NONE;
    xcb_window_t client = XCB_WINDOW_NONE;
};

class Lookup {
  public:
    explicit Lookup(xcb_connection_t* c)
        : c_(c),
          root_(xcb_setup_roots_iterator(xcb_get_setup(c)).data->root),
          pidAtom_(atom("_NET_WM_PID")),
          machineAtom_(atom("WM_CLIENT_MACHINE")),
          activeAtom_(atom("_NET_ACTIVE_WINDOW")) {
        // The buffer is zeroed and one byte longer than the size passed, so a truncated host name
        // still ends in a NUL.
        char name[HOST_NAME_MAX + 1] = {};
        if (gethostname(name, sizeof name - 1) == 0) {
            machine_ = name;
        }
    }

    // The process's viewable top-level windows but those in passedOver, bottom to top.
    std::vector<TopLevel> ownWindows(const std::vector<std::uint32_t>& passedOver) {
        std::vector<TopLevel> found;
        // A query-tree reply lists children bottom to top in stacking order, so found keeps that
        // order and its back() is the topmost window.
        for (const xcb_window_t frame : children(root_)) {
            if (!viewable(frame)) {
                continue;
            }
            // Depth 2 reaches the frame itself, its children and their children, which covers a
            // window manager that nests the client one level deep inside the frame.
            const xcb_window_t client = clientIn(frame, 2);
            if (client != XCB_WINDOW_NONE && ours(client) &&
                std::find(passedOver.begin(), passedOver.end(), client) == passedOver.end()) {
                found.push_back({frame, client});
            }
        }
        return found;
    }

    std::optional<std::uint32_t> active(const std::vector<std::uint32_t>& passedOver) {
        const std::vector<TopLevel> own = ownWindows(passedOver);
        if (own.empty()) {
            return std::nullopt;
        }
        const auto holding = [&](xcb_window_t w) {
            return std::find_if(own.begin(), own.end(),
                                [&](const TopLevel& t) { return t.client == w || t.frame == w; });
        };
        // The root's _NET_ACTIVE_WINDOW may name either the client or its frame, so both are
        // matched.
        if (const auto named = windowProperty(root_, activeAtom_)) {
            if (const auto it = holding(*named); it != own.end()) {
                return it->client;
            }
        }
        if (const auto it = holding(topLevelOf(focus())); it != own.end()) {
            return it->client;
        }
        return own.back().client;
    }

  private:
    xcb_atom_t atom(const char* name) {
        auto r = own(xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 1, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        // An atom that fails to intern is XCB_ATOM_NONE, and reads made with it then find nothing.
        return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    std::vector<xcb_window_t> children(xcb_window_t parent) {
        auto tree = own(xcb_query_tree_reply(c_, xcb_query_tree(c_, parent), nullptr));
        if (!tree) {
            return {};
        }
        const xcb_window_t* first = xcb_query_tree_children(tree.get());
        return {first, first + xcb_query_tree_children_length(tree.get())};
    }

    bool viewable(xcb_window_t w) {
        auto attrs =
            own(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr));
        return attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE &&
               attrs->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
    }

    Reply<xcb_get_property_reply_t> property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
        // Reads from offset 0 at most 64 32-bit units (256 bytes), without deleting the property.
        return own(
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, name, type, 0, 64), nullptr));
    }

    std::optional<std::uint32_t> cardinal(xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
        auto p = property(w, name, type);
        // Needs 32-bit format and at least one whole item; only the first item is returned.
        if (!p || p->format != 32 || xcb_get_property_value_length(p.get()) < 4) {
            return std::nullopt;
        }
        return *static_cast<const std::uint32_t*>(xcb_get_property_value(p.get()));
    }

    std::optional<xcb_window_t> windowProperty(xcb_window_t w, xcb_atom_t name) {
        const auto value = cardinal(w, name, XCB_ATOM_WINDOW);
        if (!value || *value == XCB_WINDOW_NONE) {
            return std::nullopt;
        }
        return *value;
    }

    // The client window in or at w: the first window, w itself or below it within depth levels,
    // that says which process drew it. A window manager's frame says nothing itself.
    xcb_window_t clientIn(xcb_window_t w, int depth) {
        // Any window carrying _NET_WM_PID counts as a client here, whichever process drew it;
        // ours() checks the pid afterwards.
        if (cardinal(w, pidAtom_, XCB_ATOM_CARDINAL)) {
            return w;
        }
        if (depth > 0) {
            for (const xcb_window_t child : children(w)) {
                // Depth first, in bottom-to-top order: the first client found is taken.
                if (const xcb_window_t client = clientIn(child, depth - 1)) {
                    return client;
                }
            }
        }
        return XCB_WINDOW_NONE;
    }

    bool ours(xcb_window_t client) {
        // A missing pid gives an empty optional, which never equals getpid(), so the window is not
        // ours.
        if (cardinal(client, pidAtom_, XCB_ATOM_CARDINAL) != static_cast<std::uint32_t>(getpid())) {
            return false;
        }
        // A process number says nothing about a client on another machine.
        auto p = property(client, machineAtom_, XCB_GET_PROPERTY_TYPE_ANY);
        // With no machine property, or no host name of our own, the pid match alone decides.
        if (!p || p->type == XCB_ATOM_NONE || machine_.empty()) {
            return true;
        }
        const std::string machine(static_cast<const char*>(xcb_get_property_value(p.get())),
                                  static_cast<std::size_t>(xcb_get_property_value_length(p.get())));
        // c_str() stops at the first NUL, so a value "host\0" equals "host".
        return machine.c_str() == machine_;  // the value may end with a NUL
    }

    xcb_window_t focus() {
        auto r = own(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        return r ? r->focus : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
    }

    // The root's child that holds w: its frame, or w itself when it is a child of the root.
    xcb_window_t topLevelOf(xcb_window_t w) {
        // Climbs parents until the root's child is reached; no window, PointerRoot or the root
        // itself yields no window.
        while (w != XCB_WINDOW_NONE && w != XCB_INPUT_FOCUS_POINTER_ROOT && w != root_) {
            auto tree = own(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
            if (!tree) {
                break;
            }
            if (tree->parent == root_) {
                return w;
            }
            w = tree->parent;
        }
        return XCB_WINDOW_NONE;
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t pidAtom_;
    xcb_atom_t machineAtom_;
    xcb_atom_t activeAtom_;
    std::string machine_;
};

}  // namespace

xcb_connection_t* HostWindow::connection() {
    // On a platform other than X11 there is no X11 interface, so connection() is null and both
    // public functions return empty results.
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

std::optional<std::uint32_t> HostWindow::active(const std::vector<std::uint32_t>& passedOver) {
    xcb_connection_t* c = connection();
    if (c == nullptr) {
        return std::nullopt;
    }
    return Lookup(c).active(passedOver);
}

std::vector<std::uint32_t> HostWindow::all(const std::vector<std::uint32_t>& passedOver) {
    xcb_connection_t* c = connection();
    if (c == nullptr) {
        return {};
    }
    std::vector<std::uint32_t> clients;
    for (const TopLevel& t : Lookup(c).ownWindows(passedOver)) {
        clients.push_back(t.client);
    }
    return clients;
}

}  // namespace plusitem::ui
