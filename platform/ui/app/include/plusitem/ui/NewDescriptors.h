#pragma once

#include <vector>

namespace plusitem::ui {

// The file descriptors the process has open when this is made, so that those opened later (by the
// database engine: its lock and trace files; by Qt) can be kept from every program the host starts
// afterwards. The embedded Firebird engine opens its files without close-on-exec. Made and used on
// the thread that runs the dialog.
class NewDescriptors {
  public:
    NewDescriptors();
    // Sets close-on-exec on every descriptor open now that was not open when this was made.
    void closeOnExec() const;

  private:
    std::vector<int> before_;  // sorted
};

}  // namespace plusitem::ui
