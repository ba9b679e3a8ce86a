#pragma once

class QPalette;
class QWidget;

namespace plusitem::ui {

// Our windows' fonts and palettes as our own widgets set them, passed on to every child that sets
// none. Under a host application's style sheet (any rule at all) Qt stops passing a parent's font
// and palette on to the children it polishes, and gives them the application's instead: a grid
// or a status line would take the host's font and metrics. Once a window is polished, this passes
// ours on again. Palettes of our own are set through setPalette, so that they are told from those
// Qt gave.
class LookInheritance {
  public:
    static void setPalette(QWidget& widget, const QPalette& palette);
    static void reapply(QWidget& window);
};

}  // namespace plusitem::ui
