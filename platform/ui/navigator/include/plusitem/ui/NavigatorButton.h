#pragma once

namespace plusitem::ui {

// The ten buttons of the record navigator, left to right.
enum class NavigatorButton {
    First,
    Prior,
    Next,
    Last,
    Insert,
    Delete,
    Edit,
    Post,
    Cancel,
    Refresh
};

inline constexpr int navigatorButtonCount = 10;

}  // namespace plusitem::ui
