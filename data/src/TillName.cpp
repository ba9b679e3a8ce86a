/*
 * Builds this process's till name as host name, effective user's login name and program file name,
 * joined by slashes. Any part that cannot be read becomes empty, and the slashes stay. Bytes
 * outside printable ASCII become '?', and the result is cut to 255 bytes.
 */
#include "plusitem/data/TillName.h"

#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace plusitem::data {

namespace {

std::string machine() {
    char name[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the zeroed buffer keeps its last byte zero, so the name stays
    // terminated even when it is truncated.
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

std::string systemUser() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_name == nullptr) {
        return {};
    }
    return found->pw_name;
}

std::string program() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
}

}  // namespace

std::string tillName() {
    std::string name = machine() + "/" + systemUser() + "/" + program();
    for (char& c : name) {
        if (c < 0x20 || c > 0x7E) {
            c = '?';
        }
    }
    return name.substr(0, 255);
}

}  // namespace plusitem::data
