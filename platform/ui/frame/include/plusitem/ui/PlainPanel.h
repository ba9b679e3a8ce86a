#pragma once

#include <QWidget>

namespace plusitem::ui {

// A panel drawn plain: button face with a 1-pixel raised bevel and no caption. It never takes the
// focus.
class PlainPanel : public QWidget {
    Q_OBJECT
  public:
    explicit PlainPanel(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace plusitem::ui
