#pragma once

// What the test hosts (plain xcb, GTK, Qt Widgets) share: loading the plug-in as the integration
// guide says, and reporting on standard output, one line each, what a host can see of it:
//
//   signals <phase> <SigIgn> <SigCgt>   the process's signal dispositions (/proc/self/status) at
//                                       loaded, before <n>, after <n>, unloaded
//   dialog <n> <result> rss <kB>        ShowDlg's result and the resident memory after dialog n
//   input <count>                       clicks and keys the host's windows took during dialog n
//   nested <result>                     ShowDlg called from the host's timer during a dialog
//   thread <result>                     ShowDlg called from a thread of the host's own
//   waiting                             the host waits for a signal in its own loop
//
// Options after the plug-in's path: --dialogs N, --nested, --thread, --wait-term, --signals.
// Before loading the plug-in every host ignores SIGINT and handles SIGUSR1, so that both kinds of
// disposition are there to be kept.

#include <dlfcn.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace plusitem::test::host {

struct Options {
    int dialogs = 1;
    bool nested = false;
    bool thread = false;
    bool waitTerm = false;
    bool showSignals = false;
};

inline Options parseOptions(int argc, char** argv, int first) {
    Options o;
    for (int i = first; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dialogs" && i + 1 < argc) {
            o.dialogs = std::atoi(argv[++i]);
        } else if (a == "--nested") {
            o.nested = true;
        } else if (a == "--thread") {
            o.thread = true;
        } else if (a == "--wait-term") {
            o.waitTerm = true;
        } else if (a == "--signals") {
            o.showSignals = true;
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            std::exit(2);
        }
    }
    return o;
}

inline void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

inline std::string statusField(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(name) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            const auto value = line.find_first_not_of(" \t", prefix.size());
            return value == std::string::npos ? "" : line.substr(value);
        }
    }
    return "";
}

inline void reportSignals(const Options& o, const std::string& phase) {
    if (o.showSignals) {
        say("signals " + phase + " " + statusField("SigIgn") + " " + statusField("SigCgt"));
    }
}

inline void onUsr1(int) {}

inline void setOwnSignals() {
    signal(SIGINT, SIG_IGN);
    struct sigaction usr1 {};
    usr1.sa_handler = onUsr1;
    sigaction(SIGUSR1, &usr1, nullptr);
}

class Plugin {
  public:
    explicit Plugin(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) {
            std::fprintf(stderr, "%s\n", dlerror());
            std::exit(1);
        }
        show_ = reinterpret_cast<decltype(show_)>(dlsym(handle_, "ShowDlg"));
        newId_ = reinterpret_cast<decltype(newId_)>(dlsym(handle_, "GetNewID"));
        if (show_ == nullptr || newId_ == nullptr) {
            std::fprintf(stderr, "the plug-in lacks its exports\n");
            std::exit(1);
        }
    }
    std::int32_t show() const { return show_(); }
    const char* newId() const { return newId_(); }
    void unload() {
        dlclose(handle_);
        handle_ = nullptr;
    }

    // ShowDlg from a thread of the host's own, while the thread that made the plug-in's
    // application waits.
    std::int32_t showFromThread() const {
        std::int32_t result = 99;
        std::thread other([&] { result = show_(); });
        other.join();
        return result;
    }

  private:
    void* handle_;
    std::int32_t (*show_)() = nullptr;
    const char* (*newId_)() = nullptr;
};

inline std::string dialogLine(int n, std::int32_t result) {
    return "dialog " + std::to_string(n) + " " + std::to_string(result) + " rss " +
           statusField("VmRSS").substr(0, statusField("VmRSS").find(' '));
}

}  // namespace plusitem::test::host
