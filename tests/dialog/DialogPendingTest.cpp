// Changes the database has not taken: a write that failed stays in the change log (the fault
// driver fails its commit), an edit holds changes. The grid's indicator column marks such a row,
// with its tooltip, and the status line says so after its text; the navigator's Post and
// Ctrl+Enter write them again; and closing the dialog, whichever way, asks first.

#include <QAccessible>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>
#include <memory>
#include <string>

#include "DialogTestSupport.h"
#include "TestSupport.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/dialog/TFormPlusItem.h"
#include "plusitem/ui/CaptionButton.h"
#include "plusitem/ui/CloseButton.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/ErrorGuard.h"
#include "plusitem/ui/GridView.h"
#include "plusitem/ui/NavigatorBar.h"
#include "plusitem/ui/NavigatorBarButton.h"
#include "plusitem/ui/StatusPanel.h"

using plusitem::dialog::TFormPlusItem;
using plusitem::ui::NavigatorButton;

namespace {

const QString unsavedNote = QStringLiteral("尚有未存檔的修改");
const QString notInDatabase = QStringLiteral("尚未存入資料庫");

// The dialog over three items, A, B and C, named A0, B0 and C0, through the fault driver, so
// that a write can be made to fail and its change stay pending.
class PendingDialog {
    plusitem::test::TestDatabase db_;
    plusitem::test::TestConfig config_;
    plusitem::test::FaultInjection& faults_;

  public:
    PendingDialog(const std::string& name, plusitem::test::FaultInjection& faults)
        : db_(name,
              "INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME) VALUES ('A', 'A0');\n"
              "INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME) VALUES ('B', 'B0');\n"
              "INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME) VALUES ('C', 'C0');\n"),
          config_(name),
          faults_(faults) {
        config_.writeStandard(db_.path());
        plusitem::test::FaultInjection::useIn(config_);
        faults_.reset();
        form = TFormPlusItem::create(config_.locator());
        form->setLastItemIdSink([this](const std::string& id) { recorded = id; });
    }

    // Runs the dialog modally with step inside once it is active; the result. A step whose check
    // failed leaves the dialog to be closed here.
    int run(const std::function<void(TFormPlusItem&)>& step) {
        TFormPlusItem* f = form.get();
        plusitem::test::whenNotWaiting(f, f->databaseWait(), [f, step] {
            if (QTest::qWaitForWindowActive(f)) {
                step(*f);
            } else {
                QTest::qFail("the dialog never became active", __FILE__, __LINE__);
            }
            if (QTest::currentTestFailed()) {
                f->Close();
            }
        });
        return form->showModal();
    }

    // B's name changed to "mine"; with fail, its write fails at the commit and the change stays
    // pending (the error box answered by the test).
    void changeB(bool fail) {
        auto& d = form->data();
        d.CDS_PlusItem.First();
        d.CDS_PlusItem.Next();
        d.CDS_PlusItem.Edit();
        d.CDS_PlusItemITEM_NAME.setAsString("mine");
        if (!fail) {
            return;
        }
        // The activation's check for other tills' changes reads, and never commits; still, it
        // ends before the failure is armed.
        while (d.liveView().reading()) {
            QTest::qWait(5);
        }
        faults_.arm("commit", 1);
        plusitem::ui::guarded([&] { d.CDS_PlusItem.Post(); });
        faults_.disarm();
    }

    std::string nameOfB() const {
        plusitem::test::DirectLink link(db_.path());
        return link.query("SELECT ITEM_NAME FROM PLUS_ITEM WHERE ITEM_ID = 'B'")
            .at(0)
            .at(0)
            .bytes();
    }

    std::unique_ptr<TFormPlusItem> form;
    std::string recorded = "(no close step)";
};

void closeTheDialog(TFormPlusItem& form, const QString& way) {
    if (way == "close button") {
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    } else if (way == "caption close button") {
        QTest::mouseClick(form.captionButton(plusitem::ui::CaptionButton::Kind::Close),
                          Qt::LeftButton);
    } else if (way == "Alt+F4") {
        QWidget* target = form.focusWidget() != nullptr ? form.focusWidget() : &form;
        QTest::keyClick(target, Qt::Key_F4, Qt::AltModifier);
    } else if (way == "window system") {
        plusitem::ui::test::sendWindowSystemClose(&form);
    } else {
        form.Close();
    }
}

// Answers the boxes of a close: the first question as the test says, every later one with
// "不存檔"; an error box with OK. Once the last box of the first close attempt is answered and
// the dialog stays open (the question kept it open, or the error box of its write ends it),
// then runs.
class CloseAnswers {
  public:
    CloseAnswers(const QString& answer, std::function<void()> then)
        : answer_(answer), then_(std::move(then)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }

    bool thenAfterNextError = false;
    int questions = 0;
    QString title;
    QStringList buttons;
    QString focused;  // the button with the focus as the question shows
    QStringList errors;

  private:
    void look() {
        QWidget* box = QApplication::activeModalWidget();
        if (!plusitem::ui::test::isBox(box) || !box->isVisible()) {
            return;
        }
        if (!plusitem::test::isUnsavedQuestion(box)) {
            errors << plusitem::ui::test::boxText(box);
            plusitem::ui::test::clickBoxButton(box, QStringLiteral("OK"));
            if (thenAfterNextError) {
                thenAfterNextError = false;
                later();
            }
            return;
        }
        if (++questions > 1) {
            plusitem::ui::test::clickBoxButton(box, QStringLiteral("不存檔"));
            return;
        }
        title = box->windowTitle();
        buttons = plusitem::ui::test::boxButtons(box);
        auto* focus = qobject_cast<QPushButton*>(box->focusWidget());
        focused = focus != nullptr ? focus->text() : QString();
        if (answer_ == "Esc") {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (answer_ == "Enter") {
            QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        } else {
            plusitem::ui::test::clickBoxButton(box, answer_);
        }
        if (answer_ != "存檔" && answer_ != "不存檔") {
            later();
        }
    }
    // The box's own loop has ended before a timer started now runs: it runs in the dialog's.
    void later() {
        if (then_) {
            QTimer::singleShot(0, then_);
        }
    }

    QString answer_;
    std::function<void()> then_;
    QTimer timer_;
};

}  // namespace

class DialogPendingTest : public QObject {
    Q_OBJECT
    std::unique_ptr<plusitem::test::FaultInjection> faults_;

  private slots:
    void initTestCase() { faults_ = std::make_unique<plusitem::test::FaultInjection>(); }
    void cleanupTestCase() { faults_.reset(); }

    // Every way of closing asks while a change waits in the change log or an edit holds one.
    // "存檔" writes (the dialog closes once nothing is left; a write that fails again keeps it
    // open with the change), "不存檔" drops, "取消", its default Enter and Esc keep the dialog
    // open with the change still pending.
    void closingAsksAboutWhatIsNotWritten_data() {
        QTest::addColumn<bool>("failedWrite");  // else an edit holds the change
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("failsAgain");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("nameOfB");  // in the database afterwards
        QTest::newRow("pending, close button, 存檔") << true << "close button"
                                                     << "存檔" << false << true << "mine";
        QTest::newRow("pending, caption, 存檔 failing again") << true << "caption close button"
                                                              << "存檔" << true << false << "B0";
        QTest::newRow("pending, Alt+F4, 不存檔") << true << "Alt+F4"
                                                 << "不存檔" << false << true << "B0";
        QTest::newRow("pending, window system, 取消") << true << "window system"
                                                      << "取消" << false << false << "B0";
        QTest::newRow("pending, close(), Esc") << true << "close()"
                                               << "Esc" << false << false << "B0";
        QTest::newRow("pending, close button, Enter") << true << "close button"
                                                      << "Enter" << false << false << "B0";
        QTest::newRow("edit, close(), 存檔") << false << "close()"
                                             << "存檔" << false << true << "mine";
        QTest::newRow("edit, window system, 不存檔") << false << "window system"
                                                     << "不存檔" << false << true << "B0";
        QTest::newRow("edit, Alt+F4, 取消") << false << "Alt+F4"
                                            << "取消" << false << false << "B0";
    }

    void closingAsksAboutWhatIsNotWritten() {
        QFETCH(bool, failedWrite);
        QFETCH(QString, way);
        QFETCH(QString, answer);
        QFETCH(bool, failsAgain);
        QFETCH(bool, closes);
        QFETCH(QString, nameOfB);
        PendingDialog d("pendingclose", *faults_);
        TFormPlusItem* f = d.form.get();
        bool stayedOpen = false;
        int pendingAfter = -1;
        std::string nameWhileOpen;
        const auto stillOpen = [&] {
            stayedOpen = f->isVisible();
            pendingAfter =
                f->data().CDS_PlusItem.changeCount() + (f->data().CDS_PlusItem.modified() ? 1 : 0);
            nameWhileOpen = d.nameOfB();
            f->Close();  // asked again, and answered "不存檔"
        };
        CloseAnswers answers(answer, stillOpen);
        const int result = d.run([&](TFormPlusItem& form) {
            d.changeB(failedWrite);
            QCOMPARE(form.data().CDS_PlusItem.changeCount(), failedWrite ? 1 : 0);
            if (failsAgain) {
                answers.thenAfterNextError = true;
                faults_->arm("commit", 1);
            }
            // The error box has given the activation back: keys reach the dialog.
            QVERIFY(QTest::qWaitForWindowActive(&form));
            closeTheDialog(form, way);
        });
        faults_->disarm();
        QCOMPARE(answers.questions, closes ? 1 : 2);
        QCOMPARE(answers.title, plusitem::ui::applicationTitle());
        QCOMPARE(answers.buttons, (QStringList{"存檔", "不存檔", "取消"}));
        QCOMPARE(answers.focused, QStringLiteral("取消"));
        QCOMPARE(answers.errors.size(), (failedWrite ? 1 : 0) + (failsAgain ? 1 : 0));
        if (!closes) {
            QVERIFY(stayedOpen);
            QCOMPARE(pendingAfter, 1);  // the change is still there to be written
            QCOMPARE(QString::fromStdString(nameWhileOpen), QStringLiteral("B0"));
        }
        QCOMPARE(result, 2);
        QCOMPARE(QString::fromStdString(d.recorded), QStringLiteral("B"));
        d.form.reset();
        QCOMPARE(QString::fromStdString(d.nameOfB()), nameOfB);
    }

    // A change left pending is marked in the grid's indicator column, with a tooltip (the only
    // one the dialog shows), and on the status line after its text; Post, enabled for it in
    // browse, or Ctrl+Enter in the grid writes it again, and the marks go.
    void pendingRowIsMarkedAndWrittenAgain_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("navigator's Post") << false;
        QTest::newRow("Ctrl+Enter in the grid") << true;
    }

    void pendingRowIsMarkedAndWrittenAgain() {
        QFETCH(bool, byKey);
        PendingDialog d(byKey ? "pendingkey" : "pendingpost", *faults_);
        const plusitem::test::DropUnsavedOnClose dropUnsaved;  // should a check fail
        QStringList errors;
        QString tip;
        QString writtenTip = QStringLiteral("(not asked)");
        d.run([&](TFormPlusItem& f) {
            const QPointer<QTimer> errorBox =
                plusitem::test::whenMessageBoxShows([&](QWidget& box) {
                    errors << plusitem::ui::test::boxText(&box);
                    plusitem::ui::test::clickBoxButton(&box, QStringLiteral("OK"));
                });
            d.changeB(true);
            delete errorBox.data();
            auto& cds = f.data().CDS_PlusItem;
            QCOMPARE(cds.changeCount(), 1);
            cds.First();  // B, row 1, is not the current row

            QHeaderView* indicator = f.wwDBGrid1->view()->verticalHeader();
            QAbstractItemModel* model = indicator->model();
            QCOMPARE(model->headerData(1, Qt::Vertical, Qt::ToolTipRole).toString(), notInDatabase);
            QVERIFY(!model->headerData(2, Qt::Vertical, Qt::ToolTipRole).isValid());
            // B's mark: its section differs from C's, another row that is not current.
            const QImage column = indicator->grab().toImage();
            const auto section = [&](int row) {
                return column.copy(0, indicator->sectionViewportPosition(row), column.width(),
                                   indicator->sectionSize(row));
            };
            QVERIFY(section(1) != section(2));
            // The tooltip gets through the dialog's filter.
            const QPoint at(indicator->width() / 2,
                            indicator->sectionViewportPosition(1) + indicator->sectionSize(1) / 2);
            QHelpEvent help(QEvent::ToolTip, at, indicator->viewport()->mapToGlobal(at));
            QApplication::sendEvent(indicator->viewport(), &help);
            tip = QToolTip::isVisible() ? QToolTip::text() : QString();
            QToolTip::hideText();

            // The status line keeps the mode's text, followed by the note.
            QCOMPARE(f.bsSkinStatusPanel1->text(), QStringLiteral("資料檢視模式"));
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(f.bsSkinStatusPanel1);
            QVERIFY(a != nullptr);
            QCOMPARE(a->text(QAccessible::Description), unsavedNote);

            auto* post = f.bsSkinDBNavigator1->button(NavigatorButton::Post);
            QVERIFY(post->isEnabled());
            QVERIFY(!f.bsSkinDBNavigator1->button(NavigatorButton::Cancel)->isEnabled());
            if (byKey) {
                f.wwDBGrid1->setFocus();
                QTest::keyClick(f.wwDBGrid1->view(), Qt::Key_Return, Qt::ControlModifier);
            } else {
                post->click();
            }
            QCOMPARE(cds.changeCount(), 0);
            QCOMPARE(cds.state(), plusitem::db::DataSetState::Browse);
            writtenTip = model->headerData(1, Qt::Vertical, Qt::ToolTipRole).toString();
            QCOMPARE(a->text(QAccessible::Description), QString());
            QVERIFY(!post->isEnabled());
            f.Close();
        });
        QCOMPARE(errors.size(), 1);
        QCOMPARE(tip, notInDatabase);
        QCOMPARE(writtenTip, QString());
        QCOMPARE(dropUnsaved.asked, 0);
        d.form.reset();
        QCOMPARE(QString::fromStdString(d.nameOfB()), QStringLiteral("mine"));
    }
};

int runDialogPendingTest(int argc, char** argv) {
    DialogPendingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DialogPendingTest.moc"
