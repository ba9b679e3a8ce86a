/*
 * Reads and later restores libX11's error and I/O error handlers without linking to libX11. Each
 * call looks up the two setters in an already-loaded libX11 and does nothing when the library or
 * either symbol is absent.
 */
#include "plusitem/ui/XlibHandlers.h"

#include <dlfcn.h>

namespace plusitem::ui {

namespace {

// libX11 as the process has it, if it does.
class LoadedXlib {
  public:
    // RTLD_NOLOAD returns a handle only when libX11 is already loaded; it never loads it. The
    // handle adds a reference, which the destructor releases.
    LoadedXlib() : lib_(dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {}
    ~LoadedXlib() {
        if (lib_ != nullptr) {
            dlclose(lib_);
        }
    }
    LoadedXlib(const LoadedXlib&) = delete;
    LoadedXlib& operator=(const LoadedXlib&) = delete;

    template <typename Fn>
    Fn function(const char* name) const {
        return lib_ != nullptr ? reinterpret_cast<Fn>(dlsym(lib_, name)) : nullptr;
    }

  private:
    void* lib_;
};

using ErrorHandler = int (*)(void*, void*);
using IoHandler = int (*)(void*);
using SetError = ErrorHandler (*)(ErrorHandler);
using SetIo = IoHandler (*)(IoHandler);

}  // namespace

XlibHandlers XlibHandlers::current() {
    XlibHandlers handlers;
    const LoadedXlib xlib;
    const auto setError = xlib.function<SetError>("XSetErrorHandler");
    const auto setIo = xlib.function<SetIo>("XSetIOErrorHandler");
    // Both setters are required; without them the handlers stay null and install sets nothing.
    if (setError != nullptr && setIo != nullptr) {
        // Setting returns the one before; it goes straight back.
        handlers.error_ = setError(nullptr);
        setError(handlers.error_);
        handlers.io_ = setIo(nullptr);
        setIo(handlers.io_);
    }
    return handlers;
}

void XlibHandlers::install() const {
    const LoadedXlib xlib;
    const auto setError = xlib.function<SetError>("XSetErrorHandler");
    const auto setIo = xlib.function<SetIo>("XSetIOErrorHandler");
    if (setError != nullptr && setIo != nullptr) {
        setError(error_);
        setIo(io_);
    }
}

}  // namespace plusitem::ui
