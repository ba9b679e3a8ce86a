/*
 * Writes a file by creating a uniquely named temporary beside it with mkstemp, writing all the
 * text, setting its mode to 0644, syncing, closing, and renaming it over the target. Each failing
 * step removes the temporary and throws through fail, which adds the system's error text to the
 * path.
 */
#include "plusitem/db/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <stdexcept>

namespace plusitem::db {

namespace {

[[noreturn]] void fail(const std::string& path, int error) {
    throw std::runtime_error("Cannot write " + path + ": " + std::strerror(error));
}

}  // namespace

void AtomicFile::write(const std::string& path, const std::string& text) {
    const std::filesystem::path file(path);
    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            fail(path, ec.value());
        }
    }
    // mkstemp replaces the six X's in place, so the name is kept in a writable, terminated buffer;
    // the temporary lies in the target's folder, so rename stays within one file system.
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        fail(path, errno);
    }
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(name.data());
        fail(path, error);
    };
    std::size_t done = 0;
    // write may store fewer bytes than asked; the loop resumes from done, and an interrupted call
    // is retried.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            abandon(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    // mkstemp makes the file readable by its owner only; a settings file is as any other.
    if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) {
        abandon(errno);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(name.data());
        fail(path, error);
    }
    // rename replaces the target in one step; on failure the target is untouched and the temporary
    // is removed.
    if (::rename(name.data(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(name.data());
        fail(path, error);
    }
}

}  // namespace plusitem::db
