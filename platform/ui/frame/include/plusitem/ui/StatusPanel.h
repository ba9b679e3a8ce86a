#pragma once

#include <QLabel>

namespace plusitem::ui {

// The status line: one line of text, left-aligned and vertically centred, 20 px high. A label,
// so that accessibility tools read its text as a label's. It never takes the focus.
class StatusPanel : public QLabel {
    Q_OBJECT
  public:
    static constexpr int lineHeight = 20;

    explicit StatusPanel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace plusitem::ui
