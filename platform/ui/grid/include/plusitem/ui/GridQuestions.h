#pragma once

class QWidget;

namespace plusitem::ui {

// The grid's two questions, each a box titled "Confirm" in our own frame, modal to the
// application; the window that was active gets the activation back when it closes.
class GridQuestions {
  public:
    // "Delete record?" with "OK" and "Cancel": true only for OK.
    static bool confirmDelete(QWidget* parent);
    // "Discard changes to this record?" with "&Yes" and "&No": true only for Yes.
    static bool confirmDiscard(QWidget* parent);
};

}  // namespace plusitem::ui
