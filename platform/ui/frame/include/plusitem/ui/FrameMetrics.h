#pragma once

namespace plusitem::ui {

// Sizes of our window frame in logical pixels; Qt scales them with the screen.
struct FrameMetrics {
    static constexpr int border = 4;
    static constexpr int captionHeight = 22;
    static constexpr int buttonWidth = 18;
    static constexpr int buttonHeight = 18;
    static constexpr int buttonGap = 2;
    static constexpr int systemMenuSize = 16;
    static constexpr int captionPadding = 3;
    // Room kept for the caption text in the smallest frame.
    static constexpr int minimumCaptionText = 60;
    // Length along an edge, from a corner, in which dragging resizes in both directions.
    static constexpr int cornerGrip = 12;

    // The caption strip alone: what a rolled-up or minimised window shows.
    static constexpr int stripHeight = 2 * border + captionHeight;

    // The smallest frame width that still shows the caption buttons and some caption text.
    static constexpr int minimumWidth(bool captionButtons) {
        const int buttons = captionButtons ? systemMenuSize + captionPadding + 4 * buttonWidth +
                                                 3 * buttonGap + captionPadding
                                           : 0;
        return 2 * border + 2 * captionPadding + minimumCaptionText + buttons;
    }
};

}  // namespace plusitem::ui
