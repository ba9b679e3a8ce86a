#pragma once

#include <QPoint>
#include <QWidget>

#include "plusitem/ui/CaptionButton.h"

namespace plusitem::ui {

// The caption bar of our frame: the window's title and its caption buttons. It reports what the
// user does with it; the frame decides what follows.
class CaptionBar : public QWidget {
    Q_OBJECT
  public:
    explicit CaptionBar(QWidget* parent);

    // nullptr when the bar shows no buttons.
    CaptionButton* button(CaptionButton::Kind kind) const;
    void setButtonsVisible(bool visible);
    bool buttonsVisible() const { return buttonsVisible_; }

  signals:
    void buttonClicked(plusitem::ui::CaptionButton::Kind kind);
    void menuRequested(QPoint globalPos);
    void doubleClicked();
    // A drag of the bar wants the window's top left corner here.
    void moveRequested(QPoint topLeft);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void placeButtons();
    QRect textRect() const;

    CaptionButton* buttons_[5] = {};
    bool buttonsVisible_ = true;
    bool dragging_ = false;
    QPoint dragOffset_;  // pointer's global position minus the window's top left
};

}  // namespace plusitem::ui
