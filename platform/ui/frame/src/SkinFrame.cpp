/*
 * A frameless top-level window that draws its own border and hosts a caption bar and one client
 * widget. It manages four states itself: normal, maximized, minimized to a parked strip, and
 * rolled up to its caption. Caption signals, the window menu and Alt+F4 all lead into the same
 * state methods and into requestClose. setState is the one place that applies a state, its
 * geometry, the client's visibility and the caption buttons' faces. The methods that call it first
 * save normalGeometry_, beforeMinimize_ or beforeRollUp_ so that restore can return, and edge
 * resizing runs through EdgeDrag across press, move and release.
 */
#include "plusitem/ui/SkinFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>

#include "plusitem/ui/CaptionBar.h"
#include "plusitem/ui/EdgeDrag.h"
#include "plusitem/ui/Fonts.h"
#include "plusitem/ui/FrameMetrics.h"
#include "plusitem/ui/Look.h"
#include "plusitem/ui/LookInheritance.h"
#include "plusitem/ui/MinimizedDock.h"
#include "plusitem/ui/Placement.h"

namespace plusitem::ui {

using Kind = CaptionButton::Kind;

SkinFrame::SkinFrame(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    // Our look before any child: a child polished under a host's style sheet keeps the palette
    // and font its parent had then.
    setPalette(Look::palette());
    setFont(Fonts::window());
    caption_ = new CaptionBar(this);
    // Mouse tracking delivers move events with no button held, which the edge cursors need.
    setMouseTracking(true);
    setAutoFillBackground(false);
    connect(caption_, &CaptionBar::buttonClicked, this, &SkinFrame::onCaptionButton);
    connect(caption_, &CaptionBar::menuRequested, this, &SkinFrame::showWindowMenu);
    connect(caption_, &CaptionBar::doubleClicked, this, &SkinFrame::onCaptionDoubleClick);
    connect(caption_, &CaptionBar::moveRequested, this, &SkinFrame::moveByCaption);
    // Without a window manager nobody else turns Alt+F4 into a close request.
    auto* altF4 = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    connect(altF4, &QShortcut::activated, this, &SkinFrame::requestClose);
    // The frame starts at the smallest size its caption allows.
    resize(minimumFrameSize());
}

SkinFrame::~SkinFrame() = default;

QMargins SkinFrame::frameMargins() {
    const int b = FrameMetrics::border;
    // The caption sits inside the top border, so only the top margin includes its height.
    return QMargins(b, b + FrameMetrics::captionHeight, b, b);
}

void SkinFrame::setClientWidget(QWidget* client) {
    // A replaced client is deleted later; passing the current client again keeps it, and passing
    // null just removes it.
    if (client_ && client_ != client)
        client_->deleteLater();
    client_ = client;
    if (client_) {
        client_->setParent(this);
        // Otherwise the client would inherit the resize cursors the frame shows on its edges.
        if (!client_->testAttribute(Qt::WA_SetCursor))
            client_->setCursor(Qt::ArrowCursor);
        // A client added while the frame is minimized or rolled up stays hidden until the frame
        // returns to Normal or Maximized.
        client_->setVisible(state_ == FrameState::Normal || state_ == FrameState::Maximized);
    }
    layoutChildren();
}

void SkinFrame::setClientSize(QSize size) {
    // Client sizes and frame sizes differ by frameMargins in both directions.
    resize(size.grownBy(frameMargins()));
}

QSize SkinFrame::clientSize() const {
    return size().shrunkBy(frameMargins());
}

void SkinFrame::setCaptionButtonsVisible(bool visible) {
    caption_->setButtonsVisible(visible);
}

bool SkinFrame::captionButtonsVisible() const {
    return caption_->buttonsVisible();
}

CaptionButton* SkinFrame::captionButton(Kind kind) const {
    return caption_->button(kind);
}

QSize SkinFrame::minimumFrameSize() const {
    return {FrameMetrics::minimumWidth(caption_->buttonsVisible()), FrameMetrics::stripHeight};
}

void SkinFrame::setVisible(bool visible) {
    // Placement happens only on the step from hidden to shown, before Qt shows the window.
    if (visible && !isVisible())
        placeOnShow();
    // A host's style sheet reaches every widget of the application; its rules for buttons would
    // colour the text of our boxes' buttons. Ours, on the window itself, come first.
    if (visible && !qApp->styleSheet().isEmpty() && styleSheet().isEmpty()) {
        const QPalette& p = palette();
        setStyleSheet(
            QStringLiteral("QPushButton { color: %1; } QPushButton:disabled { color: %2; }")
                .arg(p.color(QPalette::Active, QPalette::ButtonText).name(),
                     p.color(QPalette::Disabled, QPalette::ButtonText).name()));
    }
    QWidget::setVisible(visible);
    if (visible)
        LookInheritance::reapply(*this);  // everything is polished now
}

void SkinFrame::placeOnShow() {
    // Keep, and any state other than Normal, leave the position unchanged.
    if (placement_ == ShowPlacement::Keep || state_ != FrameState::Normal)
        return;
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    if (placement_ == ShowPlacement::DesktopCentre) {
        // DesktopCentre centres on the virtual desktop of the current screen. Any other placement
        // centres on the primary screen and is then clamped into that screen's available area.
        move(Placement::desktopCentre(s->virtualGeometry(), size()));
    } else {
        QScreen* primary = QGuiApplication::primaryScreen();
        move(Placement::screenCentre(primary->geometry(), primary->availableGeometry(), size()));
    }
}

QRect SkinFrame::workArea() const {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // With no screen at all, the area used is an 800 by 600 rectangle at the origin.
    return s ? s->availableGeometry() : QRect(0, 0, 800, 600);
}

QList<QRect> SkinFrame::otherParkedStrips() const {
    // Only visible, minimized frames count, so hiding a parked frame frees its slot.
    QList<QRect> taken;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* other = qobject_cast<SkinFrame*>(w);
        if (other && other != this && other->isVisible() &&
            other->frameState() == FrameState::Minimized)
            taken.append(other->geometry());
    }
    return taken;
}

void SkinFrame::setState(FrameState state, const QRect& geometry) {
    // The geometry is applied even when the state is unchanged; only a real change emits
    // frameStateChanged.
    const bool changed = state_ != state;
    state_ = state;
    setGeometry(geometry);
    if (client_)
        client_->setVisible(state == FrameState::Normal || state == FrameState::Maximized);
    // Each caption button shows its alternate face in the state it would undo. RollUp is disabled
    // while minimized, which matches rollUp's own guard.
    if (CaptionButton* b = caption_->button(Kind::Maximize))
        b->setAlternate(state == FrameState::Maximized);
    if (CaptionButton* b = caption_->button(Kind::Minimize))
        b->setAlternate(state == FrameState::Minimized);
    if (CaptionButton* b = caption_->button(Kind::RollUp)) {
        b->setAlternate(state == FrameState::RolledUp);
        b->setEnabled(state != FrameState::Minimized);
    }
    // Clears any resize cursor left over from the edges.
    setCursor(Qt::ArrowCursor);
    layoutChildren();
    if (changed)
        emit frameStateChanged(state);
}

// Gives the geometry the window would have in Normal state, without changing the state.
QRect SkinFrame::normalPlace() const {
    switch (state_) {
        case FrameState::Normal:
            return geometry();
        case FrameState::Maximized:
            return normalGeometry_;
        case FrameState::Minimized:
            // If the frame was Normal when minimized, that saved geometry is returned; if it was
            // Maximized or RolledUp, normalGeometry_ is returned instead.
            return beforeMinimize_.state == FrameState::Normal ? beforeMinimize_.geometry
                                                               : normalGeometry_;
        case FrameState::RolledUp:
            // Unrolled where the strip is now.
            return beforeRollUp_.state == FrameState::Normal
                       ? QRect(pos(), beforeRollUp_.geometry.size())
                       : normalGeometry_;
    }
    return geometry();
}

void SkinFrame::maximize() {
    if (state_ == FrameState::Maximized)
        return;
    // Only a Normal geometry is remembered; maximizing from another state keeps the one saved
    // earlier.
    if (state_ == FrameState::Normal)
        normalGeometry_ = geometry();
    setState(FrameState::Maximized, workArea());
}

void SkinFrame::minimize() {
    if (state_ == FrameState::Minimized)
        return;
    if (state_ == FrameState::Normal)
        normalGeometry_ = geometry();
    // Saved in every state, so restore goes back to exactly this state and place.
    beforeMinimize_ = {state_, geometry()};
    const QSize strip(minimumFrameSize().width(), FrameMetrics::stripHeight);
    setState(FrameState::Minimized, MinimizedDock::slot(workArea(), strip, otherParkedStrips()));
}

void SkinFrame::rollUp() {
    // A minimized strip cannot be rolled up.
    if (state_ == FrameState::RolledUp || state_ == FrameState::Minimized)
        return;
    if (state_ == FrameState::Normal)
        normalGeometry_ = geometry();
    beforeRollUp_ = {state_, geometry()};
    // Keeps the position and width and cuts the height to one strip.
    setState(FrameState::RolledUp, QRect(pos(), QSize(width(), FrameMetrics::stripHeight)));
}

void SkinFrame::restore() {
    switch (state_) {
        case FrameState::Normal:
            return;
        case FrameState::Maximized:
            setState(FrameState::Normal, normalGeometry_);
            return;
        case FrameState::Minimized:
            // Goes straight back to the saved state and geometry, so a frame minimized while
            // rolled up comes back rolled up, with beforeRollUp_ still in place.
            setState(beforeMinimize_.state, beforeMinimize_.geometry);
            return;
        case FrameState::RolledUp:
            // A rolled-up strip may have been moved: unroll where it is now.
            if (beforeRollUp_.state == FrameState::Maximized)
                setState(FrameState::Maximized, workArea());
            else
                setState(FrameState::Normal, QRect(pos(), beforeRollUp_.geometry.size()));
            return;
    }
}

void SkinFrame::toggleMaximized() {
    state_ == FrameState::Maximized ? restore() : maximize();
}

void SkinFrame::toggleMinimized() {
    state_ == FrameState::Minimized ? restore() : minimize();
}

void SkinFrame::toggleRolledUp() {
    if (state_ == FrameState::RolledUp)
        restore();
    else
        rollUp();
}

void SkinFrame::onCaptionButton(Kind kind) {
    switch (kind) {
        case Kind::SystemMenu: {
            const CaptionButton* b = caption_->button(Kind::SystemMenu);
            // The menu opens below the system-menu button's bottom-left corner.
            showWindowMenu(b->mapToGlobal(QPoint(0, b->height())));
            return;
        }
        case Kind::RollUp:
            toggleRolledUp();
            return;
        case Kind::Minimize:
            toggleMinimized();
            return;
        case Kind::Maximize:
            toggleMaximized();
            return;
        case Kind::Close:
            requestClose();
            return;
    }
}

void SkinFrame::onCaptionDoubleClick() {
    if (!caption_->buttonsVisible())
        return;
    // From Normal a double-click maximizes; from any other state it restores, which for a
    // minimized frame means the state it had before minimizing.
    if (state_ == FrameState::Normal)
        maximize();
    else
        restore();
}

std::unique_ptr<QMenu> SkinFrame::createWindowMenu() {
    return WindowMenu::create(state_, this);
}

void SkinFrame::showWindowMenu(QPoint globalPos) {
    // A window without caption buttons has no window menu either.
    if (!caption_->buttonsVisible())
        return;
    const std::unique_ptr<QMenu> menu = createWindowMenu();
    // exec runs a nested event loop in which the frame may be deleted; the guard keeps run from
    // being called on a deleted frame.
    QPointer<SkinFrame> alive(this);
    QAction* chosen = menu->exec(globalPos);
    // chosen is null when the menu is dismissed without a choice.
    if (alive && chosen)
        run(WindowMenu::commandOf(chosen));
}

void SkinFrame::run(WindowMenu::Command command) {
    using Command = WindowMenu::Command;
    switch (command) {
        case Command::Minimize:
            minimize();
            return;
        case Command::Maximize:
            maximize();
            return;
        case Command::Restore:
            restore();
            return;
        case Command::RollUp:
            rollUp();
            return;
        case Command::Close:
            requestClose();
            return;
    }
}

void SkinFrame::requestClose() {
    // Listeners hear closeRequested before closeOperation closes the window.
    emit closeRequested();
    closeOperation();
}

void SkinFrame::closeOperation() {
    close();
}

void SkinFrame::closeEvent(QCloseEvent* event) {
    // A request of the window system goes the way of every other close; close() from our own code
    // is let through.
    if (event->spontaneous()) {
        event->ignore();
        requestClose();
        return;
    }
    QWidget::closeEvent(event);
}

void SkinFrame::moveByCaption(QPoint topLeft) {
    // Dragging the caption of a maximized frame leaves it in place.
    if (state_ != FrameState::Maximized)
        move(topLeft);
}

void SkinFrame::layoutChildren() {
    const int b = FrameMetrics::border;
    // The caption spans the width inside the border, clamped at zero for frames narrower than two
    // borders.
    caption_->setGeometry(b, b, std::max(0, width() - 2 * b), FrameMetrics::captionHeight);
    if (client_)
        client_->setGeometry(QRect(QPoint(0, 0), size()).marginsRemoved(frameMargins()));
}

void SkinFrame::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

void SkinFrame::changeEvent(QEvent* event) {
    // The caption draws the title in the frame's font, so it repaints on either change. The null
    // check covers the setFont and setPalette calls in the constructor, which happen before
    // caption_ is created.
    if ((event->type() == QEvent::WindowTitleChange || event->type() == QEvent::FontChange) &&
        caption_ != nullptr)
        caption_->update();
    QWidget::changeEvent(event);
}

void SkinFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, Look::frameBody());
    painter.setPen(Look::frameOutline());
    // Rectangles are drawn with a one-pixel pen, so each is shrunk by one to stay inside the
    // widget.
    painter.drawRect(all.adjusted(0, 0, -1, -1));
    // A light line inside the outline and a dark one around the caption and client.
    painter.setPen(Look::frameBody().lighter(140));
    painter.drawRect(all.adjusted(1, 1, -2, -2));
    const int b = FrameMetrics::border;
    painter.setPen(Look::frameOutline());
    // This dark line sits in the last pixel of the border, right around the caption and the
    // client.
    painter.drawRect(all.adjusted(b - 1, b - 1, -b, -b));
    // The client area gets the palette's Window colour.
    painter.fillRect(all.marginsRemoved(frameMargins()), palette().color(QPalette::Window));
}

void SkinFrame::mousePressEvent(QMouseEvent* event) {
    // Only a left press on a resizable frame in Normal state records a drag.
    if (event->button() != Qt::LeftButton || !resizable_ || state_ != FrameState::Normal)
        return;
    // A press away from the border gives empty edges, so later move events only update the cursor.
    resizing_ = EdgeDrag::hit(size(), event->position().toPoint(), FrameMetrics::border,
                              FrameMetrics::cornerGrip);
    resizeStart_ = geometry();
    resizeOrigin_ = event->globalPosition().toPoint();
}

void SkinFrame::mouseMoveEvent(QMouseEvent* event) {
    if (resizing_) {
        // The delta is taken in global coordinates from the press and applied to the geometry
        // recorded at the press, so the window moving under the mouse does not feed back into the
        // result.
        const QPoint delta = event->globalPosition().toPoint() - resizeOrigin_;
        // The minimum is whichever is larger: the frame's own minimum or the client's minimum
        // grown by the margins.
        const QSize minimum = minimumFrameSize().expandedTo(
            client_ ? client_->minimumSize().grownBy(frameMargins()) : QSize());
        setGeometry(EdgeDrag::resized(resizeStart_, resizing_, delta, minimum));
        return;
    }
    // With no drag under way, the cursor shows what a press at this point would grab.
    const Qt::Edges edges = resizable_ && state_ == FrameState::Normal
                                ? EdgeDrag::hit(size(), event->position().toPoint(),
                                                FrameMetrics::border, FrameMetrics::cornerGrip)
                                : Qt::Edges();
    setCursor(EdgeDrag::cursorFor(edges));
}

void SkinFrame::mouseReleaseEvent(QMouseEvent* event) {
    // Only releasing the left button ends a drag.
    if (event->button() == Qt::LeftButton)
        resizing_ = {};
}

}  // namespace plusitem::ui
