#pragma once

// Choosing the test classes of a Qt Test executable and skipping a run on X without a display.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plusitem::test {

// The exit code ctest counts as skipped (SKIP_RETURN_CODE).
constexpr int skippedExitCode = 77;

// PLUSITEM_TEST_CLASS=Name[,Name...] runs those classes alone; without it, every class runs.
inline bool classSelected(const char* name) {
    const char* only = std::getenv("PLUSITEM_TEST_CLASS");
    if (only == nullptr || *only == '\0') {
        return true;
    }
    const std::string list = std::string(",") + only + ",";
    return list.find(std::string(",") + name + ",") != std::string::npos;
}

// A class that disturbs every other test (it stops the shared server) runs only when named.
inline bool classNamed(const char* name) {
    const char* only = std::getenv("PLUSITEM_TEST_CLASS");
    return only != nullptr && *only != '\0' && classSelected(name);
}

// Qt's xcb platform asked for, and no X display to connect to: the run is skipped, not failed.
inline bool needsMissingDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    if (platform == nullptr || std::strncmp(platform, "xcb", 3) != 0 ||
        (display != nullptr && *display != '\0')) {
        return false;
    }
    std::fputs("No X display (DISPLAY is not set): skipped.\n", stderr);
    return true;
}

}  // namespace plusitem::test
