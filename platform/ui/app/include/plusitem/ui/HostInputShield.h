#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <vector>

class QWidget;

namespace plusitem::ui {

// Keeps the host's own windows from taking input while a window of ours runs modally, whatever
// toolkit drew them: an input-only X window over the whole of each of the host's top-level
// windows takes the clicks, the pointer's moves and the keys meant for it and drops them, so
// nothing the user does there acts during the run or after it; the host's windows still repaint.
// A host window that the user or the window manager gives the keyboard focus hands it back to
// ours. Nothing without an X11 connection.
class HostInputShield : public QAbstractNativeEventFilter {
  public:
    // Shields every viewable top-level window of this process but window itself.
    explicit HostInputShield(QWidget& window);
    ~HostInputShield() override;
    HostInputShield(const HostInputShield&) = delete;
    HostInputShield& operator=(const HostInputShield&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    QWidget& window_;
    std::vector<std::uint32_t> covers_;
    // Host windows drawn by another toolkit, whose focus changes we asked to hear of.
    std::vector<std::uint32_t> watched_;
};

}  // namespace plusitem::ui
