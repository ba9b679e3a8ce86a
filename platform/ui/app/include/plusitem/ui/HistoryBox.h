#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "plusitem/ui/SkinFrame.h"

class QEventLoop;
class QLabel;
class QTableWidget;

namespace plusitem::ui {

// A read-only box of lines under column titles (an item's history): our own frame without
// caption buttons, application-modal, centred on the screen; Esc, Enter and a close request close
// it. A note, when given, stands above the table (or alone, without lines). Texts are Unicode:
// the caller converts them at the widgets.
//
// Threads: the application's thread, like every widget.
class HistoryBox : public SkinFrame {
    Q_OBJECT
  public:
    HistoryBox(const QString& title, const QStringList& columns, const QList<QStringList>& lines,
               const QString& note, QWidget* parent = nullptr);
    ~HistoryBox() override;

    // Shows the box modally until it is closed; the window that was active gets the activation
    // back afterwards.
    void exec();

    QTableWidget* table() const { return table_; }
    QLabel* noteLabel() const { return note_; }

  protected:
    void closeOperation() override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void layOut();
    void finish();

    QLabel* note_;
    QTableWidget* table_;
    QPointer<QEventLoop> loop_;
};

}  // namespace plusitem::ui
