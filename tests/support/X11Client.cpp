/*
 * An X client for tests: it finds windows by title, reads their properties and on-screen
 * rectangles, moves and reads the input focus, asks a window to close and fetches the clipboard.
 * Each query sends a request and blocks on its reply, which the Reply wrapper frees with
 * std::free. The constructor records the first screen's root, which the window search, geometry
 * and clipboard requests all work from. Requests that expect no reply are flushed at once so that
 * they reach the server before the test goes on.
 */
#include "X11Client.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace plusitem::test {

namespace {

// Owns a reply that xcb allocated with malloc; a failed request yields a null reply, so the
// wrapper then tests false.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

}  // namespace

X11Client::X11Client(const char* display) {
    c_ = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(c_) != 0) {
        // xcb_connect hands back a connection object even when it fails, so that object still has
        // to be disconnected before throwing.
        xcb_disconnect(c_);
        throw std::runtime_error(std::string("cannot connect to the X server on ") +
                                 (display != nullptr ? display : "DISPLAY"));
    }
    // Only the first screen's root is used.
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
}

X11Client::~X11Client() {
    xcb_disconnect(c_);
}

xcb_atom_t X11Client::atom(const std::string& name) {
    auto r = reply(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr));
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A window is skipped if it is listed in passedOver or is not viewable, and in that case so are
// its children. A title matches only when _NET_WM_NAME equals it byte for byte. With depth 1 from
// the root, the search covers top-level windows and their direct children.
std::optional<xcb_window_t> X11Client::findWindow(xcb_window_t parent, const std::string& title,
                                                  int depth,
                                                  const std::vector<xcb_window_t>& passedOver) {
    auto tree = reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, parent), nullptr));
    if (!tree) {
        return std::nullopt;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const xcb_atom_t name = atom("_NET_WM_NAME");
    // The query lists children from bottom to top of the stacking order, so walking backwards
    // returns the uppermost match.
    for (int i = count - 1; i >= 0; --i) {
        const xcb_window_t w = children[i];
        if (std::find(passedOver.begin(), passedOver.end(), w) != passedOver.end()) {
            continue;
        }
        auto attrs =
            reply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr));
        if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE) {
            continue;
        }
        // The property length is given in 4-byte units, so titles are read up to 1024 bytes.
        auto prop = reply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
        if (prop && xcb_get_property_value_length(prop.get()) > 0) {
            const std::string value(static_cast<const char*>(xcb_get_property_value(prop.get())),
                                    xcb_get_property_value_length(prop.get()));
            if (value == title) {
                return w;
            }
        }
        // Under a reparenting window manager the client window lies inside its frame.
        if (depth > 0) {
            if (auto inner = findWindow(w, title, depth - 1, passedOver)) {
                return inner;
            }
        }
    }
    return std::nullopt;
}

// The search runs at least once, even with a zero timeout, and then every 20 ms until the
// deadline.
std::optional<xcb_window_t> X11Client::waitForWindow(const std::string& title,
                                                     std::chrono::milliseconds timeout,
                                                     const std::vector<xcb_window_t>& passedOver) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        if (auto w = findWindow(root_, title, 1, passedOver)) {
            return w;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

// This reads up to 64 values and returns an empty vector when the property is missing or is not of
// format 32; the byte length divided by 4 gives the count.
std::vector<std::uint32_t> X11Client::values(xcb_window_t window, const std::string& property) {
    auto prop = reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
        nullptr));
    if (!prop || prop->format != 32) {
        return {};
    }
    const auto* first = static_cast<const std::uint32_t*>(xcb_get_property_value(prop.get()));
    return {first, first + xcb_get_property_value_length(prop.get()) / 4};
}

// This is the WM_PROTOCOLS/WM_DELETE_WINDOW client message that a window manager sends when its
// close button is pressed. With no event mask, it goes to the client that created the window.
void X11Client::sendDeleteWindow(xcb_window_t window) {
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c_);
}

std::optional<X11Client::Rect> X11Client::geometry(xcb_window_t window) {
    auto g = reply(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
    if (!g) {
        return std::nullopt;
    }
    // Translating the origin to root coordinates gives the position on screen even for a window
    // inside a frame.
    auto at = reply(xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr));
    if (!at) {
        return std::nullopt;
    }
    return Rect{at->dst_x, at->dst_y, g->width, g->height};
}

void X11Client::focus(xcb_window_t window) {
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(c_);
}

xcb_window_t X11Client::focused() {
    auto r = reply(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    return r ? r->focus : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

// A hidden 1×1 input-only window receives the converted data. pump is called on every poll so that
// a clipboard owner in the same process can answer. The result is empty on timeout, on refusal, or
// for an INCR transfer.
std::optional<std::string> X11Client::clipboard(const std::string& target,
                                                const std::function<void()>& pump,
                                                std::chrono::milliseconds timeout) {
    const xcb_window_t requestor = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, requestor, root_, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t property = atom("PLUSITEM_CLIPBOARD");
    xcb_convert_selection(c_, requestor, atom("CLIPBOARD"), atom(target), property,
                          XCB_CURRENT_TIME);
    xcb_flush(c_);
    std::optional<std::string> result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        pump();
        auto event = reply(xcb_poll_for_event(c_));
        if (!event) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // Events other than SelectionNotify are read and dropped.
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) {
            continue;
        }
        answered = true;
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
        if (notify->property == XCB_ATOM_NONE) {
            break;
        }
        // Passing delete=1 removes the property once it has been read.
        auto value = reply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 1, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24),
            nullptr));
        // An INCR reply means the data comes in pieces, which this does not follow, so the result
        // stays empty.
        if (value && value->type != atom("INCR")) {
            result.emplace(static_cast<const char*>(xcb_get_property_value(value.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(value.get())));
        }
    }
    // The requestor window is destroyed on every path out of the loop.
    xcb_destroy_window(c_, requestor);
    xcb_flush(c_);
    return result;
}

}  // namespace plusitem::test
