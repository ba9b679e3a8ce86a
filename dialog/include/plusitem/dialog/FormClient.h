#pragma once

#include <QWidget>

namespace plusitem::dialog {

// The dialog's client area and its resize rule: the top bar keeps 40 px, the margins 11 px and
// the status line its height; the grid's place takes everything else.
class FormClient : public QWidget {
    Q_OBJECT
  public:
    static constexpr int topBarHeight = 40;
    static constexpr int marginWidth = 11;
    static constexpr int statusHeight = 20;

    explicit FormClient(QWidget* parent = nullptr);

    void setParts(QWidget* topBar, QWidget* rightMargin, QWidget* leftMargin, QWidget* bottomMargin,
                  QWidget* statusLine);
    void setGridPlace(QWidget* grid);
    QRect gridRect() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void layoutParts();
    QWidget* top_ = nullptr;
    QWidget* right_ = nullptr;
    QWidget* left_ = nullptr;
    QWidget* bottom_ = nullptr;
    QWidget* status_ = nullptr;
    QWidget* grid_ = nullptr;
};

}  // namespace plusitem::dialog
