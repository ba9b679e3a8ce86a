#include "plusitem/ui/ApplicationObject.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QPixmapCache>
#include <QThread>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "plusitem/ui/NoSessionBus.h"

namespace plusitem::ui {

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

// Asks the X server whether it takes a connection, through libxcb (which Qt's xcb platform uses
// anyway), so that a missing server is a message and not an abort inside Qt.
bool xServerReachable(const std::string& display) {
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (xcb == nullptr) {
        return true;  // let Qt tell
    }
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    bool ok = true;
    if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
        void* c = connect(display.c_str(), nullptr);
        ok = c != nullptr && hasError(c) == 0;
        if (c != nullptr) {
            disconnect(c);
        }
    }
    dlclose(xcb);
    return ok;
}

}  // namespace

bool headlessPlatform() {
    const std::string platform = env("QT_QPA_PLATFORM");
    return platform.rfind("offscreen", 0) == 0 || platform.rfind("minimal", 0) == 0;
}

// The dialog is an X11 window; in a Wayland session it runs through XWayland. Whatever else the
// environment names (WAYLAND_DISPLAY, QT_QPA_PLATFORM=wayland), an application of our own uses
// Qt's xcb platform, so that no display of any kind is a message and never an abort in Qt.
std::string displayProblem() {
    if (headlessPlatform()) {
        return {};
    }
    const std::string display = env("DISPLAY");
    if (display.empty()) {
        return "Plus_item: no display to show the dialog on (DISPLAY is not set)";
    }
    if (!xServerReachable(display)) {
        return "Plus_item: cannot open the display \"" + display + "\" to show the dialog";
    }
    return {};
}

namespace {

// What must outlive the library's C++ static destructors, so it has none itself: whether they have
// run, and the application left to the system at exit (still pointed to, so that it is not taken
// for a leak).
struct AfterStaticDestructors {
    bool ran = false;
    QApplication* leftToSystem = nullptr;
};
constinit AfterStaticDestructors afterStaticDestructors;

}  // namespace

ApplicationObject::ApplicationObject() = default;

ApplicationObject::~ApplicationObject() {
    // Still here: the process is exiting (an unload has freed it already), and Qt's global
    // objects, made after this one, are gone; destroying the application now would use them.
    afterStaticDestructors.leftToSystem = own_.release();
    afterStaticDestructors.ran = true;
}

void ApplicationObject::unloading(ApplicationObject& object) {
    if (!afterStaticDestructors.ran) {
        object.freeApplication();
    }
}

void ApplicationObject::freeApplication() {
    if (own_) {
        // Widgets the library left behind go before the application that owns their windows.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            delete w;
        }
        own_.reset();
        // Qt's, should it have set them again, would point into libraries about to go.
        if (XlibHandlers::current() == qtXlib_) {
            hostXlib_.install();
        }
    }
}

namespace {

QApplication& onItsThread(QApplication& app) {
    if (app.thread() != QThread::currentThread()) {
        throw std::runtime_error(
            "Plus_item: ShowDlg was called on another thread than the one that runs the "
            "application's windows; it runs on that thread only");
    }
    return app;
}

}  // namespace

ApplicationObject::DialogTurn::DialogTurn(ApplicationObject& object) : object_(object) {
    if (object_.dialogRunning_.exchange(true)) {
        throw std::runtime_error(
            "Plus_item: a dialog of the plug-in is running already; ShowDlg returns at once");
    }
    try {
        object_.ensure();
    } catch (...) {
        object_.dialogRunning_ = false;
        throw;
    }
}

ApplicationObject::DialogTurn::~DialogTurn() {
    locale_.restore();
    descriptors_.closeOnExec();
    object_.dialogRunning_ = false;
}

void ApplicationObject::dialogClosed() {
    // The style keeps pixmaps of what it drew, keyed by the palette, which is new with each
    // dialog: in an application of our own they would pile up to the cache's limit (10 MB), a
    // dialog at a time. A Qt host's cache is the host's, bounded by the limit it chose.
    if (own_) {
        QPixmapCache::clear();
    }
}

QApplication& ApplicationObject::ensure() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return onItsThread(*app);
    }
    if (QCoreApplication::instance() != nullptr) {
        throw std::runtime_error(
            "Plus_item: the host runs a Qt application without widgets; the dialog needs one");
    }
    if (gettid() != getpid()) {
        throw std::runtime_error(
            "Plus_item: the first ShowDlg was called on a thread other than the process's main "
            "thread; the dialogs run on the main thread only");
    }
    if (const std::string problem = displayProblem(); !problem.empty()) {
        throw std::runtime_error(problem);
    }
    std::error_code ec;
    arg0_ = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (arg0_.empty()) {
        arg0_ = "host";
    }
    argv_[0] = arg0_.data();
    argc_ = 1;
    if (!headlessPlatform()) {
        argv_[argc_++] = platformFlag_.data();
        argv_[argc_++] = platformName_.data();
    }
    argv_[argc_] = nullptr;
    const HostLocale locale;
    hostXlib_ = XlibHandlers::current();
    {
        const NoSessionBus noBus;
        own_ = std::make_unique<QApplication>(argc_, argv_);
        // The accessibility bridge asks for the session bus when first wanted; now, while there
        // is none to start.
        QAccessible::isActive();
    }
    qtXlib_ = XlibHandlers::current();
    hostXlib_.install();
    locale.restore();
    // The library's own application lives on after its last dialog closes.
    own_->setQuitOnLastWindowClosed(false);
    return *own_;
}

}  // namespace plusitem::ui
