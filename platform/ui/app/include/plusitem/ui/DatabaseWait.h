#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "plusitem/db/CallThread.h"

class QAbstractEventDispatcher;
class QWidget;

namespace plusitem::ui {

class WaitingBox;

// How a dialog's thread waits while its connection's thread calls the database: it goes on
// painting and running its own timers, but takes no input (keys and clicks are dropped, not kept
// for later; the dialog's timers that could start work wait until the answer has come). When an
// operation has waited a second, the waiting box comes up over the dialog and counts the seconds;
// its "中斷" breaks the call off. A close request to the dialog (the window system's, from its
// caption bar, a taskbar or Alt+F4, even while the box is up; or the dialog's own) breaks it off
// too, and the dialog stays open: the user sees why the operation ended and decides then.
//
// All members belong to the dialog's thread; wake is the one call from the connection's thread.
class DatabaseWait : public QObject, public db::CallWaiter, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    // over: the dialog the box comes up over.
    explicit DatabaseWait(QWidget& over);
    ~DatabaseWait() override;

    // What breaking off does (the connection's breakOff).
    void setBreakOff(std::function<void()> breakOff) { breakOff_ = std::move(breakOff); }
    // The connection's busy period: the seconds count from its start; its end takes the box away.
    void busyChanged(bool busy);

    void wait(const std::atomic<bool>& done) override;
    void wake() override;

    bool waiting() const { return waiting_; }
    // The waiting box while it is shown, else null.
    WaitingBox* shownBox() const;
    // Breaks the running call off, as "中斷" does.
    void breakOff();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void tick();
    bool inBox(QObject* object) const;
    bool ownTimer(QObject* object) const;

    QWidget& over_;
    // The dialog's thread's event dispatcher, set once: the connection's thread wakes it.
    QAbstractEventDispatcher* const dispatcher_;
    std::function<void()> breakOff_;
    std::unique_ptr<WaitingBox> box_;
    std::chrono::steady_clock::time_point since_;
    QObject* ticker_ = nullptr;
    bool busy_ = false;
    bool waiting_ = false;
    bool brokenOff_ = false;
    std::uint32_t deleteWindowAtom_ = 0;  // WM_DELETE_WINDOW on the X server, once asked
};

}  // namespace plusitem::ui
