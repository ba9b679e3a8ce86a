#include "plusitem/ui/WaitingBox.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace plusitem::ui {

namespace {

QString waitedText(int seconds) {
    return QStringLiteral("資料庫尚未回應，已等待 %1 秒。").arg(seconds);
}

}  // namespace

WaitingBox::WaitingBox(QWidget* over)
    // Laid out for the longest count, so that the box keeps its size while it counts.
    : ConfirmBox(QStringLiteral("等待資料庫"), waitedText(3600), Icon::Information,
                 {QStringLiteral("中斷")}, over),
      over_(over) {
    setObjectName(QStringLiteral("WaitingBox"));
    setShowPlacement(ShowPlacement::Keep);
}

void WaitingBox::showWaited(int seconds) {
    if (seconds != seconds_) {
        seconds_ = seconds;
        textLabel()->setText(waitedText(seconds));
    }
    if (!isVisible()) {
        place();
        show();
        raise();
        activateWindow();
        okButton()->setFocus();
    }
}

void WaitingBox::dismiss() {
    dismissing_ = true;
    hide();
    dismissing_ = false;
    seconds_ = -1;
}

void WaitingBox::place() {
    QRect area;
    if (over_ != nullptr && over_->isVisible()) {
        area = over_->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    QRect box = frameGeometry();
    box.moveCenter(area.center());
    move(box.topLeft());
}

void WaitingBox::hideEvent(QHideEvent* event) {
    ConfirmBox::hideEvent(event);
    // Hidden by a choice of the user's (the button, Esc, the close request): break off.
    if (!event->spontaneous() && !dismissing_ && onBreakOff_) {
        seconds_ = -1;
        onBreakOff_();
    }
}

}  // namespace plusitem::ui
