#include "SignalDispositions.h"

#include <cstring>

namespace plusitem::firebird {

namespace {

bool same(const struct sigaction& a, const struct sigaction& b) {
    return a.sa_handler == b.sa_handler && a.sa_flags == b.sa_flags &&
           std::memcmp(&a.sa_mask, &b.sa_mask, sizeof a.sa_mask) == 0;
}

}  // namespace

SignalDispositions::SignalDispositions() {
    // The C library refuses the signals it keeps for itself (thread cancellation, set*id), and
    // SIGKILL and SIGSTOP have no disposition to change: those are left out.
    for (int s = 1; s < kSignals && s <= SIGRTMAX; ++s) {
        read_[s] = sigaction(s, nullptr, &actions_[s]) == 0;
    }
}

SignalDispositions::~SignalDispositions() {
    for (int s = 1; s < kSignals && s <= SIGRTMAX; ++s) {
        if (!read_[s] || s == SIGKILL || s == SIGSTOP) {
            continue;
        }
        struct sigaction now {};
        if (sigaction(s, nullptr, &now) == 0 && !same(now, actions_[s])) {
            sigaction(s, &actions_[s], nullptr);
        }
    }
}

}  // namespace plusitem::firebird
