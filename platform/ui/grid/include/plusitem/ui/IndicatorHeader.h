#pragma once

#include <QHeaderView>

namespace plusitem::ui {

// The data grid's indicator column: a narrow fixed column at the left that marks the current
// record with a triangle (browse), an I-beam (edit) or an asterisk (insert).
class IndicatorHeader : public QHeaderView {
    Q_OBJECT
  public:
    static constexpr int indicatorWidth = 12;

    explicit IndicatorHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

}  // namespace plusitem::ui
