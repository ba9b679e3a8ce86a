#pragma once

class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace plusitem::ui {

// The data grid as its table view sees it: the view draws, and hands the grid every key,
// input-method commit, click and wheel turn, and word of its resizing and sideways scrolling.
class GridViewHost {
  public:
    virtual void viewKey(QKeyEvent* event) = 0;
    virtual void viewInputMethod(QInputMethodEvent* event) = 0;
    virtual void viewMouse(QMouseEvent* event, bool doubleClick) = 0;
    virtual void viewWheel(QWheelEvent* event) = 0;
    // The viewport changed its size: as many records are buffered as rows fit.
    virtual void updateBufferCount() = 0;
    // The columns moved sideways: the editors follow their cell.
    virtual void updateEditors() = 0;

  protected:
    ~GridViewHost() = default;
};

}  // namespace plusitem::ui
