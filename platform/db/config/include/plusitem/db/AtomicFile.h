#pragma once

#include <string>

namespace plusitem::db {

// Writes a whole file so that a reader sees either the old contents or the new, never a part: the
// text goes to a temporary file in the same folder, is flushed to the disk, and then takes the
// file's name. The folder is made when it is missing. Throws std::runtime_error naming the file
// on failure; the old file is then as it was.
class AtomicFile {
  public:
    static void write(const std::string& path, const std::string& text);
};

}  // namespace plusitem::db
