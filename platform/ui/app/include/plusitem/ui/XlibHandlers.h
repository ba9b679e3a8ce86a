#pragma once

namespace plusitem::ui {

// Xlib's process-wide error and IO-error handlers. Qt's X connection (its xcb platform opens Xlib
// through libX11-xcb) sets its own, which would swallow the host's own X errors, replace a
// toolkit's, and point into Qt once the plug-in is unloaded; the host's are put back. Xlib is
// reached only if the process has it loaded already, so the plug-in adds no link to it. Read and
// set on the thread that runs the dialog.
class XlibHandlers {
  public:
    // The handlers the process has now; Xlib's defaults when it has no Xlib loaded.
    static XlibHandlers current();
    // Makes these the process's handlers (nothing when no Xlib is loaded).
    void install() const;

    bool operator==(const XlibHandlers& other) const = default;

  private:
    using ErrorHandler = int (*)(void*, void*);
    using IoHandler = int (*)(void*);
    // Null stands for Xlib's default, which setting null installs.
    ErrorHandler error_ = nullptr;
    IoHandler io_ = nullptr;
};

}  // namespace plusitem::ui
