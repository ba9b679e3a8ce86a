#pragma once

#include <QAbstractButton>

namespace plusitem::ui {

// One button of our caption bar, drawn by us. It never takes the focus and shows no tooltip.
class CaptionButton : public QAbstractButton {
    Q_OBJECT
  public:
    enum class Kind { SystemMenu, RollUp, Minimize, Maximize, Close };

    CaptionButton(Kind kind, QWidget* parent);

    Kind kind() const { return kind_; }

    // The glyph of the way back: restore for maximise and minimise, roll down for roll-up.
    void setAlternate(bool alternate);
    bool isAlternate() const { return alternate_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void paintFace(QPainter& painter) const;
    void paintGlyph(QPainter& painter) const;
    void paintSystemMenu(QPainter& painter) const;

    Kind kind_;
    bool alternate_ = false;
};

}  // namespace plusitem::ui
