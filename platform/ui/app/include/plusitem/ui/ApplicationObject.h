#pragma once

#include <QString>
#include <memory>
#include <string>

class QApplication;

namespace plusitem::ui {

// The library's application object. When the host runs a QApplication, that one is used and none
// of its settings is touched; otherwise the library makes its own the first time a window is
// needed and frees it, with any widget left, when the library is unloaded (unloading()). When the
// process exits with the library still loaded, Qt's own global objects are destroyed before this
// object, so the application is then left to the system instead of being destroyed after them.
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
    // (no display), instead of letting Qt abort the host.
    QApplication& ensure();
    bool ownsApplication() const { return own_ != nullptr; }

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
};

// Why Qt could not open its platform here, or an empty string when it can.
std::string displayProblem();
// Whether QT_QPA_PLATFORM asks for a platform without a display (offscreen, minimal): only then
// does an application of the library's own not use the X server.
bool headlessPlatform();

}  // namespace plusitem::ui
