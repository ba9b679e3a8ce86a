/*
 * Snapshots the descriptors open at construction by listing /proc/self/fd, then later marks each
 * descriptor opened since then close-on-exec, so a program started by exec does not inherit it.
 */
#include "plusitem/ui/NewDescriptors.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdlib>

namespace plusitem::ui {

namespace {

std::vector<int> openDescriptors() {
    std::vector<int> open;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return open;
    }
    // The directory stream's own descriptor appears in its listing while it is read, so it is
    // skipped.
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9') {
            if (const int fd = std::atoi(entry->d_name); fd != own) {
                open.push_back(fd);
            }
        }
    }
    closedir(dir);
    // Sorted so that closeOnExec can binary-search the snapshot.
    std::sort(open.begin(), open.end());
    return open;
}

}  // namespace

NewDescriptors::NewDescriptors() : before_(openDescriptors()) {}

void NewDescriptors::closeOnExec() const {
    for (const int fd : openDescriptors()) {
        if (std::binary_search(before_.begin(), before_.end(), fd)) {
            continue;
        }
        // A failed F_GETFD (descriptor closed meanwhile) is skipped, and one already marked is not
        // written again.
        if (const int flags = fcntl(fd, F_GETFD); flags >= 0 && (flags & FD_CLOEXEC) == 0) {
            fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    }
}

}  // namespace plusitem::ui
