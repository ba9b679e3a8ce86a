#pragma once

#include <QPointer>

#include "plusitem/ui/SkinFrame.h"

class QEventLoop;
class QLabel;
class QPushButton;

namespace plusitem::ui {

// The delete confirmation: a modal question with OK and Cancel, in our own frame without caption
// buttons, centred on the screen. OK is the default and has the focus; Esc, Cancel and a close
// request of the window system answer Cancel.
class ConfirmBox : public SkinFrame {
    Q_OBJECT
  public:
    explicit ConfirmBox(const QString& text, QWidget* parent = nullptr);
    ~ConfirmBox() override;

    // Shows the box modally; true when the answer was OK.
    bool exec();
    // Asks the question in a box of its own.
    static bool ask(const QString& text, QWidget* parent = nullptr);

    QLabel* iconLabel() const { return icon_; }
    QLabel* textLabel() const { return text_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

  protected:
    void closeOperation() override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void layOut();
    void finish(bool ok);

    QLabel* icon_;
    QLabel* text_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPointer<QEventLoop> loop_;
    bool answer_ = false;
};

}  // namespace plusitem::ui
