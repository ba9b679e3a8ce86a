#pragma once

#include <QFont>

namespace plusitem::ui {

// The fonts of the dialog, from Debian's packages.
class Fonts {
  public:
    // The window font: a sans-serif with Traditional Chinese glyphs (fonts-noto-cjk) at 9 pt, the
    // size at which Traditional Chinese Windows shows an 8 pt "MS Sans Serif" form.
    static QFont window();
    // The delete confirmation's font: Liberation Sans (fonts-liberation2, metric-compatible with
    // Arial), 14 px.
    static QFont confirmation();
};

}  // namespace plusitem::ui
