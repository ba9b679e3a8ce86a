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
//   first-thread <result>               the first ShowDlg, called from a thread of the host's own
//   waiting                             the host waits for a signal in its own loop
//   locale <phase> <categories> <printf> <strtod>
//                                       every LC_* category's locale (setlocale(cat, NULL)),
//                                       printf("%.2f", 1234.5) and strtod("2.5") times ten
//   xlib <phase> <error> <io>           whether Xlib's error and IO-error handlers are still the
//                                       ones the host had at start ("same" or "changed")
//   xerror caught <code>                the host's own Xlib error handler took an error
//   bad request survived                the host's bad X request did not end it
//   inherited <phase> <fd:target,...>   the descriptors a child the host starts inherits (3 up)
//   children <phase> <name,...>         the host's live child processes (it is their subreaper)
//   threads <phase> <n> <name,...>      the host's threads
//
// Phases: start (before loading), loaded, before <n>, after <n>, unloaded.
// Options after the plug-in's path: --dialogs N, --nested, --thread, --first-thread, --wait-term,
// --signals, --locale, --xlib, --own-xlib-handlers (the host sets its own before loading),
// --bad-request (a request on a window that does not exist, made after unloading), --leftovers
// (inherited, children, threads). Before loading the plug-in every host ignores SIGINT and handles
// SIGUSR1, so that both kinds of disposition are there to be kept.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace plusitem::test::host {

struct Options {
    int dialogs = 1;
    bool nested = false;
    bool thread = false;
    bool firstThread = false;
    bool waitTerm = false;
    bool showSignals = false;
    bool showLocale = false;
    bool showXlib = false;
    bool ownXlibHandlers = false;
    bool badRequest = false;
    bool showLeftovers = false;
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
        } else if (a == "--first-thread") {
            o.firstThread = true;
        } else if (a == "--signals") {
            o.showSignals = true;
        } else if (a == "--locale") {
            o.showLocale = true;
        } else if (a == "--xlib") {
            o.showXlib = true;
        } else if (a == "--own-xlib-handlers") {
            o.showXlib = o.ownXlibHandlers = true;
        } else if (a == "--bad-request") {
            o.showXlib = o.badRequest = true;
        } else if (a == "--leftovers") {
            o.showLeftovers = true;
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

inline std::string localeLine() {
    static const std::pair<int, const char*> categories[] = {
        {LC_CTYPE, "LC_CTYPE"},
        {LC_NUMERIC, "LC_NUMERIC"},
        {LC_TIME, "LC_TIME"},
        {LC_COLLATE, "LC_COLLATE"},
        {LC_MONETARY, "LC_MONETARY"},
        {LC_MESSAGES, "LC_MESSAGES"},
        {LC_PAPER, "LC_PAPER"},
        {LC_NAME, "LC_NAME"},
        {LC_ADDRESS, "LC_ADDRESS"},
        {LC_TELEPHONE, "LC_TELEPHONE"},
        {LC_MEASUREMENT, "LC_MEASUREMENT"},
        {LC_IDENTIFICATION, "LC_IDENTIFICATION"},
    };
    std::string line;
    for (const auto& [category, name] : categories) {
        const char* value = std::setlocale(category, nullptr);
        line += std::string(line.empty() ? "" : ";") + name + "=" + (value ? value : "?");
    }
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", 1234.5);
    const long tenths = std::lround(std::strtod("2.5", nullptr) * 10);
    return line + " " + amount + " " + std::to_string(tenths);
}

// Xlib as the host uses it, loaded by name so that a host needs no link to it.
class Xlib {
  public:
    using ErrorHandler = int (*)(void*, void*);
    using IoHandler = int (*)(void*);

    Xlib() : lib_(dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL)) {
        if (lib_ == nullptr) {
            std::fprintf(stderr, "%s\n", dlerror());
            std::exit(2);
        }
        setError_ = reinterpret_cast<decltype(setError_)>(dlsym(lib_, "XSetErrorHandler"));
        setIo_ = reinterpret_cast<decltype(setIo_)>(dlsym(lib_, "XSetIOErrorHandler"));
    }
    ErrorHandler errorHandler() const {
        const ErrorHandler current = setError_(nullptr);
        setError_(current);
        return current;
    }
    IoHandler ioHandler() const {
        const IoHandler current = setIo_(nullptr);
        setIo_(current);
        return current;
    }
    void setHandlers(ErrorHandler error, IoHandler io) const {
        setError_(error);
        setIo_(io);
    }
    // Maps a window that does not exist, on a display of the host's own, and waits for the answer.
    void badRequest() const {
        auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(lib_, "XOpenDisplay"));
        auto map = reinterpret_cast<int (*)(void*, unsigned long)>(dlsym(lib_, "XMapWindow"));
        auto sync = reinterpret_cast<int (*)(void*, int)>(dlsym(lib_, "XSync"));
        void* display = open(nullptr);
        if (display == nullptr) {
            std::fprintf(stderr, "cannot open the display with Xlib\n");
            std::exit(2);
        }
        map(display, 0x1fffffe);
        sync(display, 0);
    }

  private:
    void* lib_;
    ErrorHandler (*setError_)(ErrorHandler) = nullptr;
    IoHandler (*setIo_)(IoHandler) = nullptr;
};

inline int onXError(void*, void* event) {
    // XErrorEvent: type, display, resourceid, serial, then the error code.
    struct Head {
        int type;
        void* display;
        unsigned long resource;
        unsigned long serial;
        unsigned char code;
    };
    say("xerror caught " + std::to_string(static_cast<const Head*>(event)->code));
    return 0;
}

inline int onXIoError(void*) {
    say("xerror io");
    std::_Exit(3);
}

// What the host had at start, to compare each phase with.
struct XlibStart {
    Xlib::ErrorHandler error = nullptr;
    Xlib::IoHandler io = nullptr;
};

inline Xlib& xlib() {
    static Xlib lib;
    return lib;
}

inline XlibStart& xlibStart() {
    static XlibStart start;
    return start;
}

// The descriptors a child of the host holds after exec: the host starts itself with --list-fds.
inline std::string inheritedDescriptors() {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return "?";
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        execl("/proc/self/exe", "host", "--list-fds", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    waitpid(child, nullptr, 0);
    return text.empty() ? "none" : text;
}

// The child's side: its own descriptors from 3 up, the one that reads the folder aside.
inline int listDescriptors() {
    DIR* dir = opendir("/proc/self/fd");
    std::string list;
    while (dirent* entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] == '.' || fd <= 2 || fd == dirfd(dir)) {
            continue;
        }
        char target[512] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (readlink(link.c_str(), target, sizeof target - 1) < 0) {
            continue;
        }
        list += std::string(list.empty() ? "" : ",") + entry->d_name + ":" + target;
    }
    closedir(dir);
    std::printf("%s", list.c_str());
    return 0;
}

inline void listDescriptorsIfAsked(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list-fds") == 0) {
        std::exit(listDescriptors());
    }
}

// The host's children that still run (orphans of its children come to it as their subreaper):
// process number and name.
inline std::vector<std::pair<pid_t, std::string>> liveChildren() {
    std::vector<std::pair<pid_t, std::string>> live;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') {
            continue;
        }
        std::ifstream children(std::string("/proc/self/task/") + task->d_name + "/children");
        for (std::string pid; children >> pid;) {
            std::ifstream stat("/proc/" + pid + "/stat");
            std::string line;
            std::getline(stat, line);
            const auto open = line.find('('), close = line.rfind(')');
            if (open == std::string::npos || close == std::string::npos ||
                line.substr(close + 2, 1) == "Z") {
                continue;
            }
            live.emplace_back(std::atoi(pid.c_str()), line.substr(open + 1, close - open - 1));
        }
    }
    closedir(tasks);
    return live;
}

inline std::string childNames() {
    std::string list;
    for (const auto& [pid, name] : liveChildren()) {
        list += (list.empty() ? "" : ",") + name;
    }
    return list.empty() ? "none" : list;
}

// The names of the host's threads, as the system shows them.
inline std::string threadNames() {
    std::string list;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') {
            continue;
        }
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        list += (list.empty() ? "" : ",") + name;
    }
    closedir(tasks);
    return list;
}

// Before anything of the host's own: the host's handlers (own ones when asked), a child reaper.
inline void prepareProbes(const Options& o) {
    if (o.showXlib) {
        if (o.ownXlibHandlers) {
            xlib().setHandlers(onXError, onXIoError);
        }
        xlibStart() = {xlib().errorHandler(), xlib().ioHandler()};
    }
    if (o.showLeftovers) {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
}

inline void report(const Options& o, const std::string& phase) {
    if (o.showSignals) {
        say("signals " + phase + " " + statusField("SigIgn") + " " + statusField("SigCgt"));
    }
    if (o.showLocale) {
        say("locale " + phase + " " + localeLine());
    }
    if (o.showXlib) {
        say("xlib " + phase + " " +
            (xlib().errorHandler() == xlibStart().error ? "same" : "changed") + " " +
            (xlib().ioHandler() == xlibStart().io ? "same" : "changed"));
    }
    if (o.showLeftovers) {
        say("inherited " + phase + " " + inheritedDescriptors());
        say("children " + phase + " " + childNames());
        say("threads " + phase + " " + statusField("Threads") + " " + threadNames());
    }
}

// At the host's end, after unloading: what was left behind is ended, so that the next host starts
// on a clean display; a bad request of its own still ends it (or reaches its own handler).
inline void finish(const Options& o) {
    if (o.showLeftovers) {
        for (const auto& [pid, name] : liveChildren()) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    if (o.badRequest) {
        xlib().badRequest();
        say("bad request survived");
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
