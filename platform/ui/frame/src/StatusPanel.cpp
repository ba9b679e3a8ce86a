#include "plusitem/ui/StatusPanel.h"

#include <QPainter>

#include "plusitem/ui/Look.h"

namespace plusitem::ui {

namespace {
constexpr int textIndent = 6;
}

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent) {
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFixedHeight(lineHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize StatusPanel::sizeHint() const {
    return {QLabel::sizeHint().width(), lineHeight};
}

QSize StatusPanel::minimumSizeHint() const {
    return {0, lineHeight};
}

void StatusPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, Look::buttonFace());
    // A raised strip along the window's edge holding a sunken text well.
    Look::drawBevel(painter, all, true);
    const QRect well = all.adjusted(2, 2, -2, -2);
    Look::drawBevel(painter, well, false);
    painter.setPen(Look::windowText());
    painter.setFont(font());
    const QRect textArea = well.adjusted(textIndent, 1, -textIndent, -1);
    const QString shown =
        painter.fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace plusitem::ui
