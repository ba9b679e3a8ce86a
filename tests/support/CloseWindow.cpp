// plusitem-close-window TITLE [SECONDS]: waits for a window titled TITLE (_NET_WM_NAME, UTF-8)
// on $DISPLAY and gives it the window manager's close command (WM_DELETE_WINDOW). Exits 1 when
// no such window shows within SECONDS (default 60).

#include <cstdio>
#include <cstdlib>
#include <exception>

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
        x.sendDeleteWindow(*window);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
