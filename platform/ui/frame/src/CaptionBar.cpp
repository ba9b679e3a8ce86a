/*
 * Paints the frame's caption strip as a vertical gradient with the window title in bold, elided to
 * fit, and hosts five CaptionButtons that it places itself on every resize. Input becomes signals
 * only. A left drag emits moveRequested with the pointer's global position minus the offset taken
 * at the press. A right release emits menuRequested, a left double click emits doubleClicked, and
 * each button's click is forwarded as buttonClicked with its kind. The parent window decides what
 * each signal does.
 */
#include "plusitem/ui/CaptionBar.h"

#include <algorithm>

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "plusitem/ui/FrameMetrics.h"
#include "plusitem/ui/Look.h"

namespace plusitem::ui {

using Kind = CaptionButton::Kind;

CaptionBar::CaptionBar(QWidget* parent) : QWidget(parent) {
    // With no context menu, a right click reaches mouseReleaseEvent and becomes menuRequested.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setCursor(Qt::ArrowCursor);
    for (Kind kind :
         {Kind::SystemMenu, Kind::RollUp, Kind::Minimize, Kind::Maximize, Kind::Close}) {
        auto* b = new CaptionButton(kind, this);
        // buttons_ is indexed by the enum value, so the five kinds fill its five slots.
        buttons_[static_cast<int>(kind)] = b;
        connect(b, &CaptionButton::clicked, this, [this, kind] { emit buttonClicked(kind); });
    }
    // Starts at the smallest frame width less both borders: 174 - 8 = 166 by 22.
    resize(FrameMetrics::minimumWidth(true) - 2 * FrameMetrics::border,
           FrameMetrics::captionHeight);
}

CaptionButton* CaptionBar::button(Kind kind) const {
    // Hidden buttons still exist but are reported as nullptr.
    return buttonsVisible_ ? buttons_[static_cast<int>(kind)] : nullptr;
}

void CaptionBar::setButtonsVisible(bool visible) {
    buttonsVisible_ = visible;
    for (CaptionButton* b : buttons_) b->setVisible(visible);
    placeButtons();
    update();
}

void CaptionBar::resizeEvent(QResizeEvent*) {
    placeButtons();
}

void CaptionBar::placeButtons() {
    const int pad = FrameMetrics::captionPadding;
    const int menuSize = FrameMetrics::systemMenuSize;
    // The system menu sits at the left, centred vertically: (22 - 16) / 2 = 3.
    buttons_[static_cast<int>(Kind::SystemMenu)]->setGeometry(pad, (height() - menuSize) / 2,
                                                              menuSize, menuSize);
    // Right to left: close, maximise, minimise, roll-up.
    int x = width() - pad;
    for (Kind kind : {Kind::Close, Kind::Maximize, Kind::Minimize, Kind::RollUp}) {
        x -= FrameMetrics::buttonWidth;
        buttons_[static_cast<int>(kind)]->setGeometry(
            x, (height() - FrameMetrics::buttonHeight) / 2, FrameMetrics::buttonWidth,
            FrameMetrics::buttonHeight);
        x -= FrameMetrics::buttonGap;
    }
}

QRect CaptionBar::textRect() const {
    const int pad = FrameMetrics::captionPadding;
    if (!buttonsVisible_)
        return rect().adjusted(2 * pad, 0, -2 * pad, 0);
    const int left = pad + FrameMetrics::systemMenuSize + 2 * pad;
    // This relies on placeButtons having run. At width 166, left = 3 + 16 + 6 = 25 and right = 85
    // - 3 = 82, giving 57 pixels; a narrower bar clamps the width to 0.
    const int right = buttons_[static_cast<int>(Kind::RollUp)]->x() - pad;
    return QRect(left, 0, std::max(0, right - left), height());
}

void CaptionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, Look::captionTop());
    fill.setColorAt(1, Look::captionBottom());
    painter.fillRect(rect(), fill);

    QFont captionFont = font();
    captionFont.setBold(true);
    painter.setFont(captionFont);
    painter.setPen(Look::captionText());
    const QRect area = textRect();
    const QString text =
        painter.fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void CaptionBar::mousePressEvent(QMouseEvent* event) {
    // Other buttons are accepted here, so their presses stop at the bar and reach no parent.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    dragging_ = true;
    // The offset is taken from the window's position, not the bar's, so each move yields the
    // window's new top left corner.
    dragOffset_ = event->globalPosition().toPoint() - window()->pos();
}

void CaptionBar::mouseMoveEvent(QMouseEvent* event) {
    // Without the left button held, a missed release cannot keep dragging.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        emit moveRequested(event->globalPosition().toPoint() - dragOffset_);
}

void CaptionBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
    else if (event->button() == Qt::RightButton)
        emit menuRequested(event->globalPosition().toPoint());
}

void CaptionBar::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click ends any drag, so moves that follow it do not move the window.
    dragging_ = false;
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

}  // namespace plusitem::ui
