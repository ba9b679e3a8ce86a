#pragma once

#include <QFrame>
#include <functional>

class QLabel;
class QLineEdit;

namespace plusitem::ui {

// The grid's find line: "尋找：" and a line edit, at the bottom of the grid. Typing asks
// for the text from the current record on; Enter and F3 for the next match, Shift+Enter and
// Shift+F3 for the previous one; Esc closes it. A text that matches nothing turns the edit red.
class FindLine : public QFrame {
    Q_OBJECT
  public:
    enum class Ask { Here, Next, Previous };
    using SearchHandler = std::function<void(const QString& text, Ask ask)>;

    explicit FindLine(QWidget* parent);

    void setOnSearch(SearchHandler handler) { onSearch_ = std::move(handler); }
    void setOnClose(std::function<void()> handler) { onClose_ = std::move(handler); }
    // Shows the line with its text selected and the focus in it.
    void open();
    void close();
    void setNotFound(bool notFound);
    bool notFound() const { return notFound_; }
    QLineEdit* edit() const { return edit_; }
    QString text() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* label_;
    QLineEdit* edit_;
    SearchHandler onSearch_;
    std::function<void()> onClose_;
    bool notFound_ = false;
};

}  // namespace plusitem::ui
