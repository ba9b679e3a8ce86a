#pragma once

#include <QPointer>
#include <string>
#include <vector>

#include "plusitem/db/Conflict.h"
#include "plusitem/db/ConflictLines.h"
#include "plusitem/ui/SkinFrame.h"

class QEventLoop;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace plusitem::ui {

// The conflict box: a write the database refused, shown as the row in three versions (as loaded,
// ours, as the database holds it now) so that the user chooses which to keep. Our own frame
// without caption buttons, application-modal, centred on the screen. "返回修改" is the default:
// Enter anywhere, Esc and a close request answer it; Space presses the button with the focus.
// Texts come in code page 950 and are converted here.
class ConflictBox : public SkinFrame {
    Q_OBJECT
  public:
    struct Content {
        db::ConflictReason reason = db::ConflictReason::Changed;
        db::ChangeKind kind = db::ChangeKind::Modify;
        bool gone = false;       // the database no longer has the row
        bool keepMine = true;    // whether keeping ours is offered
        std::string message;     // first line: the refused write's message
        std::string reasonText;  // second line: what happened to the row
        std::string goneText;    // the database column of a row that is gone
        std::vector<db::ConflictLine> lines;
    };

    explicit ConflictBox(const Content& content, QWidget* parent = nullptr);
    ~ConflictBox() override;

    // Shows the box modally and returns the answer; the window that was active gets the
    // activation back afterwards.
    db::ConflictAnswer exec();
    static db::ConflictAnswer ask(const Content& content);

    QLabel* messageLabel() const { return message_; }
    QLabel* reasonLabel() const { return reason_; }
    QTableView* table() const { return table_; }
    QStandardItemModel* model() const { return model_; }
    QPushButton* keepMineButton() const { return keepMine_; }
    QPushButton* takeDatabaseButton() const { return takeDatabase_; }
    QPushButton* goBackButton() const { return goBack_; }
    // Whether a cell of the table is shown as differing.
    bool standsOut(int line, int column) const;

  protected:
    void closeOperation() override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void fillTable(const Content& content);
    void layOut();
    void finish(db::ConflictAnswer answer);

    QLabel* message_;
    QLabel* reason_;
    QTableView* table_;
    QStandardItemModel* model_;
    QPushButton* keepMine_;
    QPushButton* takeDatabase_;
    QPushButton* goBack_;
    QPointer<QEventLoop> loop_;
    db::ConflictAnswer answer_ = db::ConflictAnswer::GoBack;
};

}  // namespace plusitem::ui
