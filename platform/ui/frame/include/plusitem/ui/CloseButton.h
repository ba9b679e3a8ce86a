#pragma once

#include "plusitem/ui/FlatSpeedButton.h"

namespace plusitem::ui {

// The dialog's close button: a flat speed button with the exit picture and no visible caption.
// Screen readers know it as "Close".
class CloseButton : public FlatSpeedButton {
    Q_OBJECT
  public:
    explicit CloseButton(QWidget* parent = nullptr);
};

}  // namespace plusitem::ui
