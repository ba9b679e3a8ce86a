#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <string>

#include "plusitem/ui/HostLocale.h"
#include "plusitem/ui/NewDescriptors.h"
#include "plusitem/ui/XlibHandlers.h"

class QApplication;

namespace plusitem::ui {

// The library's application object. When the host runs a QApplication, that one is used and none
// of its settings is touched; otherwise the library makes its own the first time a window is
// needed and frees it, with any widget left, when the library is unloaded (unloading()). When the
// process exits with the library still loaded, Qt's own global objects are destroyed before this
// object, so the application is then left to the system instead of being destroyed after them.
//
// The process is the host's: an application of our own leaves its locale, Xlib's error handlers,
// its environment and the programs it starts as they were (see ensure() and DialogTurn). All of
// it belongs to the thread that made the application, the process's main thread; dialogRunning_
// alone is read by any thread that calls.
class ApplicationObject {
  public:
    ApplicationObject();
    ~ApplicationObject();

    // To be called from the library's unload function (a destructor function of the shared
    // object). On dlclose it runs before the library's C++ static destructors, with Qt still
    // whole, and frees the application; at process exit it runs after all of them and does
    // nothing.
    static void unloading(ApplicationObject& object);
    ApplicationObject(const ApplicationObject&) = delete;
    ApplicationObject& operator=(const ApplicationObject&) = delete;

    // The running application; throws std::runtime_error with the reason when Qt cannot start
    // (no display), instead of letting Qt abort the host, and when called on a thread other than
    // the application's (its windows and timers belong to that thread alone). An application of
    // our own is made on the process's main thread only (a toolkit's loop or Xlib's teardown in
    // the host would not survive one made on another); its start-up takes the environment's
    // locale and Xlib's error handlers, and finding no session bus would start one: the host's
    // locale and handlers are put back at once, and no bus is started.
    QApplication& ensure();

    // The one dialog of the library that may run: taken for a dialog's life, refused (with
    // std::runtime_error and the reason) while another one runs, whoever calls, and on a thread
    // that cannot run it. A host whose loop goes on during the dialog (a GLib host, a Qt host's
    // timers) may call again from inside it. When the turn ends, the host's locale is as it was
    // when it began, and the descriptors opened meanwhile are closed on exec, so that no program
    // the host starts inherits the database engine's files.
    class DialogTurn {
      public:
        explicit DialogTurn(ApplicationObject& object);
        ~DialogTurn();
        DialogTurn(const DialogTurn&) = delete;
        DialogTurn& operator=(const DialogTurn&) = delete;

      private:
        ApplicationObject& object_;
        const HostLocale locale_;
        const NewDescriptors descriptors_;
    };
    bool ownsApplication() const { return own_ != nullptr; }
    // After each dialog: what the application of our own keeps only for the dialog is let go.
    void dialogClosed();

  private:
    void freeApplication();

    std::string arg0_;
    // Qt keeps the arguments it was given for the application's life: "-platform xcb" unless a
    // headless platform was asked for.
    std::string platformFlag_ = "-platform";
    std::string platformName_ = "xcb";
    int argc_ = 1;
    char* argv_[4] = {nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<QApplication> own_;
    // Xlib's handlers before our application opened its X connection, and the ones Qt set.
    XlibHandlers hostXlib_;
    XlibHandlers qtXlib_;
    std::atomic<bool> dialogRunning_{false};
};

// Why Qt could not open its platform here, or an empty string when it can.
std::string displayProblem();
// Whether QT_QPA_PLATFORM asks for a platform without a display (offscreen, minimal): only then
// does an application of the library's own not use the X server.
bool headlessPlatform();

}  // namespace plusitem::ui
