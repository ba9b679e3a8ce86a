#pragma once

#include <array>
#include <string>

namespace plusitem::ui {

// The process's C locale, every LC_* category of it, as it was when this was made. The locale is
// the host's: Qt's start-up takes the environment's (setlocale(LC_ALL, "")), and a host that never
// set one would then print and read its amounts another way. Nothing of ours depends on it. Made
// and restored on the thread that runs the dialog.
class HostLocale {
  public:
    HostLocale();
    // Every category back to what it was, those that did not change left alone.
    void restore() const;

  private:
    static constexpr std::size_t kCategories = 12;
    std::array<std::string, kCategories> names_;
};

}  // namespace plusitem::ui
