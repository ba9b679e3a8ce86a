#pragma once

#include <QLabel>

namespace plusitem::ui {

// The status line: one line of text, left-aligned and vertically centred, 20 px high. A label,
// so that accessibility tools read its text as a label's. It never takes the focus. A note may
// follow the text (a standing condition, whatever the text says now); it is shown after it,
// set apart, and read as the label's description.
class StatusPanel : public QLabel {
    Q_OBJECT
  public:
    static constexpr int lineHeight = 20;
    static constexpr int noteGap = 16;  // between the text and the note

    explicit StatusPanel(QWidget* parent = nullptr);

    void setNote(const QString& note);
    QString note() const { return note_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString note_;
};

}  // namespace plusitem::ui
