#pragma once

#include <QAbstractButton>
#include <functional>

namespace plusitem::ui {

// A flat speed button: no border at rest, so its parent shows through; a raised 1-pixel edge under
// the pointer; a sunken edge with the glyph 1 pixel right and down while pressed. It clicks when
// the left button is released over it, shows a pointing hand and never takes the focus.
class FlatSpeedButton : public QAbstractButton {
    Q_OBJECT
  public:
    // Paints the glyph into the given rectangle (logical pixels).
    using Glyph = std::function<void(QPainter&, const QRectF&)>;

    explicit FlatSpeedButton(QWidget* parent = nullptr);

    void setGlyph(Glyph glyph, QSize size);
    QSize glyphSize() const { return glyphSize_; }
    bool isHot() const { return hot_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    Glyph glyph_;
    QSize glyphSize_;
    bool hot_ = false;
};

}  // namespace plusitem::ui
