#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>

#include "plusitem/ui/SkinFrame.h"

class QEventLoop;
class QLabel;
class QPushButton;

namespace plusitem::ui {

// A modal box in our own frame without caption buttons, centred on the screen, so that its
// caption shows with any window manager or none: an icon, the text and a row of buttons. The
// first button is the default and has the focus, unless another is made the default; Esc and a
// close request of the window system answer as the last button does. Afterwards the window that
// was active gets the activation back.
//
// By default it is the delete confirmation: titled "Confirm", the question icon, OK and Cancel.
class ConfirmBox : public SkinFrame {
    Q_OBJECT
  public:
    enum class Icon { Question, Critical, Information };

    explicit ConfirmBox(const QString& text, QWidget* parent = nullptr);
    ConfirmBox(const QString& title, const QString& text, Icon icon, const QStringList& buttonTexts,
               QWidget* parent = nullptr);
    ~ConfirmBox() override;

    // Makes the button at index the default: drawn as such, with the focus when the box shows,
    // so that Enter presses it.
    void setDefaultButton(int index);
    // Shows the box modally; true when the answer was the first button.
    bool exec();
    // The button that answered the last exec, by index; -1 for Esc or a close request.
    int choice() const { return choice_; }
    // Asks the question in a box of its own.
    static bool ask(const QString& text, QWidget* parent = nullptr);
    // Asks with the given title and buttons (question icon); true for the first button.
    static bool ask(const QString& title, const QString& text, const QStringList& buttonTexts);

    Icon icon() const { return iconKind_; }
    QString text() const;
    QLabel* iconLabel() const { return icon_; }
    QLabel* textLabel() const { return text_; }
    const QList<QPushButton*>& buttons() const { return buttons_; }
    QPushButton* okButton() const { return buttons_.value(0); }
    QPushButton* cancelButton() const { return buttons_.size() > 1 ? buttons_.last() : nullptr; }

  protected:
    void closeOperation() override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void layOut();
    void finish(int choice);

    Icon iconKind_;
    QLabel* icon_;
    QLabel* text_;
    QList<QPushButton*> buttons_;
    QPointer<QEventLoop> loop_;
    int choice_ = -1;
    int default_ = 0;
};

}  // namespace plusitem::ui
