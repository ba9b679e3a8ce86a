#pragma once

#include <QString>
#include <memory>

class QMessageBox;

namespace plusitem::ui {

// The error box: stop icon, the message, one OK button, modal to the whole application. Closing it
// by the window system counts as OK.
class ErrorBox {
  public:
    // The box, not yet shown: the title exactly as given, the text by ErrorText::withFullStop.
    static std::unique_ptr<QMessageBox> create(const QString& title, const QString& message);

    // Shows the box and waits for the answer; the window that was active gets the activation back
    // afterwards.
    static void show(const QString& title, const QString& message);
};

}  // namespace plusitem::ui
