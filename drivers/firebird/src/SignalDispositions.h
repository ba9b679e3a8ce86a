#pragma once

#include <signal.h>

#include <array>

namespace plusitem::firebird {

// The process's signal dispositions (handlers, ignores, their flags and masks) taken when made and
// put back when it goes. The Firebird client installs handlers for SIGINT and SIGTERM at the
// process's first attachment, embedded or remote, over whatever the host had (an ignored SIGINT
// included); they would keep a till from ending on SIGTERM and shut the client down under later
// dialogs. Calls that may install them run inside one of these, so the host's dispositions stay
// its own. The client installs them once only and its exit-time shutdown needs none of them.
class SignalDispositions {
  public:
    SignalDispositions();
    ~SignalDispositions();
    SignalDispositions(const SignalDispositions&) = delete;
    SignalDispositions& operator=(const SignalDispositions&) = delete;

  private:
    static constexpr int kSignals = 65;  // 1 .. SIGRTMAX on Linux
    std::array<struct sigaction, kSignals> actions_{};
    std::array<bool, kSignals> read_{};
};

}  // namespace plusitem::firebird
