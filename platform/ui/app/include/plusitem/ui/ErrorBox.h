#pragma once

#include <QString>
#include <memory>

namespace plusitem::ui {

class ConfirmBox;

// The error box: stop icon, the message, one OK button, modal to the whole application, in our own
// frame with its title as caption. Esc and closing it by the window system count as OK.
class ErrorBox {
  public:
    // The box, not yet shown: the title exactly as given, the text by ErrorText::withFullStop.
    static std::unique_ptr<ConfirmBox> create(const QString& title, const QString& message);

    // Shows the box and waits for the answer; the window that was active gets the activation back
    // afterwards.
    static void show(const QString& title, const QString& message);
};

}  // namespace plusitem::ui
