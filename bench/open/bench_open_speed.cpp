// How soon a window can be seen: starts a program, watches the X server for the moment its window
// titled "加減項目" is mapped (viewable: there is no window manager), asks it to close the way a
// window manager would (WM_DELETE_WINDOW), and waits for it to end. The programs take turns, so
// that both see the same machine.
// Usage: bench_open_speed ROUNDS NAME=PROGRAM...   (DISPLAY must name the X server)

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../BenchSupport.h"

extern char** environ;

using namespace plusitem;

namespace {

using Clock = std::chrono::steady_clock;

// Holds one X connection for the whole run. Construction subscribes to the root window's
// substructure events, so every later map of a top-level window arrives as a MapNotify that
// mapped() drains. Only the first screen's root is watched.
class XWatch {
  public:
    XWatch() : c_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(c_) != 0) {
            std::fprintf(stderr, "cannot reach the X server (DISPLAY)\n");
            std::exit(2);
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        // SubstructureNotify on the root reports maps of its children, the top-level windows,
        // without redirecting them, so the programs map as they would alone.
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        // Each atom costs one round trip, paid here once rather than inside a timed round.
        netWmName_ = atom("_NET_WM_NAME");
        utf8_ = atom("UTF8_STRING");
        protocols_ = atom("WM_PROTOCOLS");
        deleteWindow_ = atom("WM_DELETE_WINDOW");
        xcb_flush(c_);
    }
    ~XWatch() { xcb_disconnect(c_); }

    // The next top-level window titled title that is mapped within the deadline.
    std::optional<xcb_window_t> mapped(const std::string& title, Clock::time_point deadline) {
        for (;;) {
            // xcb allocates each event with malloc; freeing through the unique_ptr releases
            // skipped events too.
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> e(xcb_poll_for_event(c_),
                                                                         &std::free);
            // With no event queued, this waits on the socket for at most the time left, then polls
            // again. For example, with a 20 s deadline and 3 ms gone, poll waits up to 19997 ms. A
            // passed deadline ends the search.
            if (!e) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                if (left.count() <= 0) {
                    return std::nullopt;
                }
                pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
                poll(&p, 1, static_cast<int>(left.count()));
                continue;
            }
            // The top bit flags events sent with SendEvent; masking it lets such a MapNotify count
            // as well.
            if ((e->response_type & 0x7f) != XCB_MAP_NOTIFY) {
                continue;
            }
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e.get());
            // Override-redirect windows are skipped, and the title is read as the map arrives.
            if (map->override_redirect == 0 && name(map->window) == title) {
                return map->window;
            }
        }
    }

    // Sends WM_PROTOCOLS carrying WM_DELETE_WINDOW directly to the window with an empty event
    // mask, which X delivers to the client that created it.
    void askToClose(xcb_window_t window) {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = window;
        m.type = protocols_;
        m.data.data32[0] = deleteWindow_;
        m.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
        xcb_flush(c_);
    }

  private:
    // Gives XCB_ATOM_NONE when no reply comes.
    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    }
    // Reads up to 256 32-bit units (1024 bytes) of _NET_WM_NAME typed UTF8_STRING. It is empty
    // when there is no reply or no such value.
    std::string name(xcb_window_t w) {
        auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, netWmName_, utf8_, 0, 256),
                                         nullptr);
        std::string text;
        if (r != nullptr) {
            text.assign(static_cast<const char*>(xcb_get_property_value(r)),
                        static_cast<size_t>(xcb_get_property_value_length(r)));
            std::free(r);
        }
        return text;
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t netWmName_, utf8_, protocols_, deleteWindow_;
};

// Checks every 5 ms without blocking. It is true only once waitpid has reaped this pid, false at
// the deadline.
bool ended(pid_t pid, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return true;
        }
        usleep(5000);
    }
    return false;
}

// Milliseconds from starting program to its window being viewable; nothing when it never came.
std::optional<double> openOnce(XWatch& x, const std::string& program) {
    // The title bare_window sets; every program compared must show it.
    const std::string title = "加減項目";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    // Taken before posix_spawn, so starting the process is part of the time.
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(2);
    }
    const auto window = x.mapped(title, start + std::chrono::seconds(20));
    const double ms = bench::millisecondsSince(start);
    if (window) {
        x.askToClose(*window);
    }
    // Every child is reaped before the next starts, or killed after 10 s, so no two runs overlap.
    if (!ended(pid, Clock::now() + std::chrono::seconds(10))) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (!window) {
        return std::nullopt;
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_open_speed ROUNDS NAME=PROGRAM...\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    struct Entry {
        std::string name, program;
        std::vector<double> ms;
    };
    std::vector<Entry> entries;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Without '=', find gives npos, and both substr calls yield the whole argument as name and
        // program.
        const auto eq = arg.find('=');
        entries.push_back({arg.substr(0, eq), arg.substr(eq + 1), {}});
    }
    XWatch x;
    // One round of each first, not counted: the files are in the page cache from then on.
    for (int r = -1; r < rounds; ++r) {
        for (Entry& e : entries) {
            const auto ms = openOnce(x, e.program);
            if (!ms) {
                std::fprintf(stderr, "%s: no window within 20 s\n", e.name.c_str());
                // One missing window ends the whole run with status 1 and prints no table.
                return 1;
            }
            if (r >= 0) {
                e.ms.push_back(*ms);
            }
        }
    }
    std::printf("| program | ms from start to viewable | ratio of medians |\n|---|---|---|\n");
    // The first NAME=PROGRAM is the base and always shows 1.00x. A median of 180 ms against a base
    // of 120 ms prints 1.50x.
    const double base = bench::median(entries.front().ms);
    for (const Entry& e : entries) {
        std::printf("| %s | %s | %.2fx |\n", e.name.c_str(), bench::spread(e.ms, 0).c_str(),
                    bench::median(e.ms) / base);
    }
    return 0;
}
