#pragma once

#include <QAbstractButton>
#include <QTimer>

#include "plusitem/ui/NavigatorButton.h"

namespace plusitem::ui {

// One button of the record navigator: a raised button face with its picture (the paler twin while
// disabled), a tab stop of its own.
//
// Mouse: a left press (or double click) first activates the window when it is not active and
// takes the keyboard focus; a press that does not get its window's focus is ignored. The click
// comes when the left button is released over it. A repeating button (Prior, Next) clicks again
// after repeatDelay and then every repeatInterval while the left button is held with the pointer
// over it; our own timer, since Qt's would also repeat while Space is held.
//
// Keys: Enter clicks when pressed; Space shows the press while held and clicks once on release;
// the arrow keys are passed to the bar (arrowPressed), which moves the focus among its buttons.
class NavigatorBarButton : public QAbstractButton {
    Q_OBJECT
  public:
    static constexpr int repeatDelay = 400;
    static constexpr int repeatInterval = 100;

    explicit NavigatorBarButton(NavigatorButton kind, QWidget* parent = nullptr);

    NavigatorButton kind() const { return kind_; }
    // The name of a button's action, as screen readers announce it: "First", "Prior", ...
    static QString actionName(NavigatorButton kind);

    void setRepeating(bool repeating) { repeating_ = repeating; }
    bool isRepeating() const { return repeating_; }
    // The repeat timer, running while a repeating button is held with the left mouse button.
    QTimer* repeatTimer() { return &repeatTimer_; }
    // Ends a repeat in progress: the timer stops and the button comes up. A repeated click that
    // failed calls this before its error is shown.
    void stopRepeat();
    // Drawn with the focus mark while disabled, for the bar that holds the focus in its stead.
    void setFocusMarked(bool marked) {
        focusMarked_ = marked;
        update();
    }

  signals:
    void arrowPressed(bool forward);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void repeatTick();

    NavigatorButton kind_;
    bool repeating_ = false;
    bool held_ = false;  // the left button went down here and is not yet released
    bool focusMarked_ = false;
    QTimer repeatTimer_;
};

}  // namespace plusitem::ui
