#pragma once

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>

#include "plusitem/ui/CaptionButton.h"
#include "plusitem/ui/FrameState.h"
#include "plusitem/ui/WindowMenu.h"

class QMenu;

namespace plusitem::ui {

class CaptionBar;

// A frameless top-level window with a frame and caption bar of our own: caption text, caption
// buttons (system menu, roll-up, minimise, maximise, close), the window menu, moving by the
// caption, resizing by the edges and Alt+F4. All of it is our own code, so it behaves the same with
// any window manager and with none. The window's content is one client widget.
class SkinFrame : public QWidget {
    Q_OBJECT
  public:
    // Where the window goes each time it is shown.
    enum class ShowPlacement { Keep, DesktopCentre, ScreenCentre };

    explicit SkinFrame(QWidget* parent = nullptr);
    ~SkinFrame() override;

    // The frame takes ownership and fills the area inside the frame with it.
    void setClientWidget(QWidget* client);
    QWidget* clientWidget() const { return client_; }
    // Resizes the window so that the client area gets this size.
    void setClientSize(QSize size);
    QSize clientSize() const;
    // Frame and caption bar around the client area.
    static QMargins frameMargins();

    void setCaptionButtonsVisible(bool visible);
    bool captionButtonsVisible() const;
    void setResizable(bool resizable) { resizable_ = resizable; }
    bool isResizable() const { return resizable_; }
    void setShowPlacement(ShowPlacement placement) { placement_ = placement; }

    FrameState frameState() const { return state_; }
    // The window's place and outer size as they are, or will be again, when it is neither
    // maximised, minimised nor rolled up.
    QRect normalPlace() const;
    CaptionBar* captionBar() const { return caption_; }
    // nullptr when the caption shows no buttons.
    CaptionButton* captionButton(CaptionButton::Kind kind) const;
    // The window menu for the current state, as the system-menu button shows it.
    std::unique_ptr<QMenu> createWindowMenu();
    void run(WindowMenu::Command command);

    QSize minimumFrameSize() const;
    void setVisible(bool visible) override;

  public slots:
    void maximize();
    void minimize();
    void rollUp();
    void restore();
    void toggleMaximized();
    void toggleMinimized();
    void toggleRolledUp();
    void showWindowMenu(QPoint globalPos);
    // Every way of closing comes here: the caption's close button, the window menu, Alt+F4 and a
    // close request of the window system.
    void requestClose();

  signals:
    void closeRequested();
    void frameStateChanged(plusitem::ui::FrameState state);

  protected:
    // What closing does. By default the window closes; a subclass decides otherwise.
    virtual void closeOperation();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    struct Saved {
        FrameState state = FrameState::Normal;
        QRect geometry;
    };

    void setState(FrameState state, const QRect& geometry);
    void layoutChildren();
    void moveByCaption(QPoint topLeft);
    void placeOnShow();
    void onCaptionButton(CaptionButton::Kind kind);
    void onCaptionDoubleClick();
    QRect workArea() const;
    QList<QRect> otherParkedStrips() const;

    CaptionBar* caption_ = nullptr;
    QPointer<QWidget> client_;
    FrameState state_ = FrameState::Normal;
    QRect normalGeometry_;
    Saved beforeRollUp_;
    Saved beforeMinimize_;
    bool resizable_ = true;
    ShowPlacement placement_ = ShowPlacement::Keep;
    Qt::Edges resizing_;
    QRect resizeStart_;
    QPoint resizeOrigin_;
};

}  // namespace plusitem::ui
