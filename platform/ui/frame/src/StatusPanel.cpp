/*
 * A one-line status label that paints itself as a raised strip around a sunken well. The label
 * text sits on the left, with an optional note following it. The text is shortened first so the
 * note keeps its own width, and setNote repaints the panel and mirrors the note as the accessible
 * description.
 */
#include "plusitem/ui/StatusPanel.h"

#include <QPainter>
#include <algorithm>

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
    // The height is fixed and both size hints report lineHeight, so layouts cannot stretch the
    // panel. The minimum width of 0 lets it shrink and shorten its text.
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
    // The well sits 2 pixels inside the strip; the text keeps textIndent from the well's sides and
    // 1 pixel from its top and bottom.
    const QRect well = all.adjusted(2, 2, -2, -2);
    Look::drawBevel(painter, well, false);
    painter.setPen(Look::windowText());
    painter.setFont(font());
    const QRect textArea = well.adjusted(textIndent, 1, -textIndent, -1);
    const QFontMetrics metrics = painter.fontMetrics();
    // The note keeps its place; the text gives way when the line is short.
    const int noteWidth = note_.isEmpty() ? 0 : metrics.horizontalAdvance(note_) + noteGap;
    const int textWidth = std::max(0, textArea.width() - noteWidth);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, textWidth);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (!note_.isEmpty()) {
        QRect noteArea = textArea;
        noteArea.setLeft(textArea.left() +
                         (shown.isEmpty() ? 0 : metrics.horizontalAdvance(shown) + noteGap));
        painter.drawText(noteArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(note_, Qt::ElideRight, noteArea.width()));
    }
}

void StatusPanel::setNote(const QString& note) {
    // An unchanged note causes no repaint.
    if (note == note_) {
        return;
    }
    note_ = note;
    setAccessibleDescription(note);
    update();
}

}  // namespace plusitem::ui
