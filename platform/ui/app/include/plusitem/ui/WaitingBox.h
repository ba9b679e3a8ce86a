#pragma once

#include <functional>

#include "plusitem/ui/ConfirmBox.h"

namespace plusitem::ui {

// The box that comes up over a dialog while it waits for the database: titled "等待資料庫", it
// counts the seconds waited and has one button, "中斷" (break off), which Esc and the close
// request choose too. It is shown without a loop of its own; the waiting goes on around it.
class WaitingBox : public ConfirmBox {
    Q_OBJECT
  public:
    explicit WaitingBox(QWidget* over);

    // Called when the user chose to break off; the box has hidden itself.
    void setOnBreakOff(std::function<void()> onBreakOff) { onBreakOff_ = std::move(onBreakOff); }
    // Shows the box over the dialog (centred on it, or on the screen while the dialog is not
    // shown) with the seconds waited so far.
    void showWaited(int seconds);
    // Takes the box away without a choice: the answer came.
    void dismiss();
    int secondsShown() const { return seconds_; }

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    void place();

    QWidget* over_;
    std::function<void()> onBreakOff_;
    int seconds_ = -1;
    bool dismissing_ = false;
};

}  // namespace plusitem::ui
