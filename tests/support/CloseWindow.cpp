// plusitem-close-window TITLE [SECONDS]: waits for a window titled TITLE (_NET_WM_NAME, UTF-8)
// on $DISPLAY and gives it the window manager's close command (WM_DELETE_WINDOW) until it is gone.
// Exits 1 when no such window shows, or it does not close, within SECONDS (default 60).

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "X11Client.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: plusitem-close-window TITLE [SECONDS]\n");
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    try {
        plusitem::test::X11Client x;
        const auto window = x.waitForWindow(argv[1], std::chrono::seconds(seconds));
        if (!window) {
            std::fprintf(stderr, "no window \"%s\" within %d s\n", argv[1], seconds);
            return 1;
        }
        // A close command that reaches the window in the instant it maps can go unheeded; like a
        // user, ask again until the window is gone.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            x.sendDeleteWindow(*window);
            if (!x.waitForWindow(argv[1], std::chrono::milliseconds(0))) {
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (!x.waitForWindow(argv[1], std::chrono::milliseconds(0))) {
                return 0;
            }
        }
        std::fprintf(stderr, "the window \"%s\" did not close within %d s\n", argv[1], seconds);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
