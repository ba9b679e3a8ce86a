#pragma once

#include <QColor>
#include <QHeaderView>

namespace plusitem::ui {

// The data grid's indicator column: a narrow fixed column at the left that marks the current
// record with a triangle (browse), an I-beam (edit) or an asterisk (insert). A row whose change is
// not yet in the database stands out on an amber ground, with a dot where no other mark is; its
// tooltip (the model's) says so.
class IndicatorHeader : public QHeaderView {
    Q_OBJECT
  public:
    static constexpr int indicatorWidth = 12;
    static QColor pendingGround() { return QColor(0xFF, 0xD2, 0x6E); }
    static QColor pendingMark() { return QColor(0xB0, 0x40, 0x00); }

    explicit IndicatorHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

}  // namespace plusitem::ui
