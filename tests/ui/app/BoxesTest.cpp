// The delete confirmation, the error box and its texts.
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "UiTestSupport.h"
#include "plusitem/ui/ConfirmBox.h"
#include "plusitem/ui/ConfirmLayout.h"
#include "plusitem/ui/ErrorBox.h"
#include "plusitem/ui/ErrorText.h"
#include "plusitem/ui/FrameMetrics.h"
#include "plusitem/ui/Placement.h"

using namespace plusitem::ui;

namespace {

// The question shared by the confirmation tests. confirmBoxGeometry measures the label against
// this exact string, so changing it changes the widths that test expects.
const QString deleteRecord = QStringLiteral("Delete record?");

// Runs act once the box is up and active, inside its modal run.
void whenShown(ConfirmBox& box, std::function<void()> act) {
    // A zero-delay single shot fires only once an event loop runs, and here that loop is the box's
    // own exec(). The box is the context object, so the call is dropped if the box dies first. The
    // lambda holds the box by reference, so the box must outlive the modal run.
    QTimer::singleShot(0, &box, [&box, act] {
        // A box that never became active is only logged. act still runs, so whatever it does to
        // end exec() still happens and the test fails on its own checks.
        if (!QTest::qWaitForWindowActive(&box))
            qWarning("confirmation not active");
        act();
    });
}

}  // namespace

// Each private slot is one test; a slot ending in _data feeds rows to the slot of the same name,
// which reads them back through QFETCH.
class BoxesTest : public QObject {
    Q_OBJECT
  private slots:
    // Each row gives ConfirmLayout::compute a text size and a width cap, and lists the inner size
    // and rectangles it must return. Worked for "short": 50 + 93 + 40 = 183, below the buttons' 70
    // + 10 + 70 + 40 = 190, so 190 wins. The buttons start at (190 - 150) / 2 = 20 and 100. Their
    // top is 91 - 10 - 25 = 56.
    void confirmLayout_data() {
        QTest::addColumn<QSize>("text");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<QSize>("inner");
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QRect>("ok");
        QTest::addColumn<QRect>("cancel");
        // Short text: the buttons decide the width (150 + 40); one line puts the icon at 10.
        QTest::newRow("short") << QSize(93, 16) << 1000 << QSize(190, 91) << QRect(5, 10, 32, 32)
                               << QRect(20, 56, 70, 25) << QRect(100, 56, 70, 25);
        // Long text: its right edge decides (50 + 300 + 40).
        QTest::newRow("long") << QSize(300, 16) << 1000 << QSize(390, 91) << QRect(5, 10, 32, 32)
                              << QRect(120, 56, 70, 25) << QRect(200, 56, 70, 25);
        // Three lines: the icon follows the text's middle (15 + 24 - 16).
        QTest::newRow("three lines")
            << QSize(93, 48) << 1000 << QSize(190, 123) << QRect(5, 23, 32, 32)
            << QRect(20, 88, 70, 25) << QRect(100, 88, 70, 25);
        // Never wider than the work area allows.
        QTest::newRow("narrow screen")
            << QSize(600, 16) << 400 << QSize(400, 91) << QRect(5, 10, 32, 32)
            << QRect(125, 56, 70, 25) << QRect(205, 56, 70, 25);
    }

    // Runs once per row of confirmLayout_data, with the row name shown in any failure.
    void confirmLayout() {
        QFETCH(QSize, text);
        QFETCH(int, maxWidth);
        QFETCH(QSize, inner);
        QFETCH(QRect, icon);
        QFETCH(QRect, ok);
        QFETCH(QRect, cancel);
        // The middle argument is 60 in every row, so these rows check only how the text size and
        // maxWidth shape the result.
        const ConfirmLayout l = ConfirmLayout::compute(text, 60, maxWidth);
        QCOMPARE(l.inner, inner);
        // The text rectangle keeps its own size even when maxWidth cuts the box. In the
        // narrow-screen row a 600-wide text sits in a 400-wide box, and the buttons centre at (400
        // - 150) / 2 = 125.
        QCOMPARE(l.text, QRect(QPoint(50, 15), text));
        QCOMPARE(l.icon, icon);
        QCOMPARE(l.ok, ok);
        QCOMPARE(l.cancel, cancel);
    }

    // Checks the real widget against the rules the layout rows show. It uses the measured label
    // size rather than fixed numbers, so it holds whatever width the font gives the text.
    void confirmBoxGeometry() {
        ConfirmBox box(deleteRecord);
        QCOMPARE(box.windowTitle(), QStringLiteral("Confirm"));
        QCOMPARE(box.captionButton(CaptionButton::Kind::Close), nullptr);
        QCOMPARE(box.captionButton(CaptionButton::Kind::SystemMenu), nullptr);
        QVERIFY(!box.isResizable());
        QCOMPARE(box.windowModality(), Qt::ApplicationModal);

        QLabel* text = box.textLabel();
        QCOMPARE(text->text(), deleteRecord);
        // The font asked for.
        QCOMPARE(text->font().family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(text->font().pixelSize(), 14);
        // QFontInfo reports the family actually resolved. The test therefore fails when the font
        // is missing and a fallback is drawn instead.
        QCOMPARE(QFontInfo(text->font()).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(box.okButton()->font().pixelSize(), 14);
        // The label fits the one line of text.
        const QFontMetrics metrics(text->font());
        const QSize textSize = text->size();
        QCOMPARE(text->pos(), QPoint(50, 15));
        QCOMPARE(textSize.height(), metrics.height());
        QVERIFY(textSize.width() >= metrics.horizontalAdvance(deleteRecord));
        // The label may be up to 2 pixels wider than the text's advance, but no more.
        QVERIFY(textSize.width() <= metrics.horizontalAdvance(deleteRecord) + 2);
        // Same formula as compute: a 93-wide, 16-high label gives max(183, 190) = 190 by 25 + 16 +
        // 50 = 91, the "short" row.
        QCOMPARE(box.clientSize(),
                 QSize(std::max(50 + textSize.width() + 40, 190), 25 + textSize.height() + 50));
        QCOMPARE(box.iconLabel()->geometry().size(), QSize(32, 32));
        QCOMPARE(box.iconLabel()->x(), 5);
        // A single 16-pixel line gives 15 + 8 - 16 = 7, so the floor of 10 applies; only taller
        // text moves the icon down.
        QCOMPARE(box.iconLabel()->y(), std::max(10, 15 + textSize.height() / 2 - 16));
        QVERIFY(!box.iconLabel()->pixmap().isNull());

        const QRect ok = box.okButton()->geometry();
        const QRect cancel = box.cancelButton()->geometry();
        QCOMPARE(box.okButton()->text(), QStringLiteral("OK"));
        QCOMPARE(box.cancelButton()->text(), QStringLiteral("Cancel"));
        QCOMPARE(ok.size(), QSize(70, 25));
        QCOMPARE(cancel.size(), QSize(70, 25));
        // QRect::right() is left + width - 1, hence the -1 in each gap. The buttons are 10 apart
        // and 10 above the bottom edge.
        QCOMPARE(cancel.left() - ok.right() - 1, 10);
        QCOMPARE(box.clientSize().height() - ok.bottom() - 1, 10);
        // The space left of OK equals the space right of Cancel, so the pair is centred.
        QCOMPARE(ok.left(), box.clientSize().width() - cancel.right() - 1);
        QVERIFY(box.okButton()->isDefault());
    }

    void confirmBoxIsCentredOnTheScreen() {
        ConfirmBox box(deleteRecord);
        bool answered = true;
        QPoint shownAt;
        whenShown(box, [&] {
            shownAt = box.pos();
            // The box opens with the focus on OK.
            QCOMPARE(QApplication::focusWidget(), box.okButton());
            box.cancelButton()->click();
        });
        // exec() runs the modal loop until the click in whenShown ends it; Cancel answers false.
        answered = box.exec();
        QVERIFY(!answered);
        const QScreen* screen = QGuiApplication::primaryScreen();
        // The position is read inside the modal run while the box is shown, then compared with
        // Placement::screenCentre for the primary screen.
        QCOMPARE(shownAt, Placement::screenCentre(screen->geometry(), screen->availableGeometry(),
                                                  box.size()));
    }

    // way selects a branch of the switch in confirmBoxAnswers. The rows expect Enter after Tab
    // (focus on Cancel) to answer false, so Enter answers with the focused button rather than
    // always with OK.
    void confirmBoxAnswers_data() {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("answer");
        QTest::newRow("OK clicked") << 0 << true;
        QTest::newRow("Cancel clicked") << 1 << false;
        QTest::newRow("Enter") << 2 << true;
        QTest::newRow("Esc") << 3 << false;
        QTest::newRow("closed by the window system") << 4 << false;
        QTest::newRow("Alt+F4") << 5 << false;
        QTest::newRow("Tab to Cancel, Enter") << 6 << false;
        QTest::newRow("Space on OK") << 7 << true;
        QTest::newRow("closed by a program") << 8 << false;
    }

    void confirmBoxAnswers() {
        QFETCH(int, way);
        QFETCH(bool, answer);
        ConfirmBox box(deleteRecord);
        // way is copied into the lambda, because the lambda runs inside exec() after QFETCH's
        // locals were bound.
        whenShown(box, [&box, way] {
            // The initial focus, on OK. Case 6 reads the focus again after Tab, because Tab moves
            // it.
            QWidget* focus = QApplication::focusWidget();
            switch (way) {
                case 0:
                    QTest::mouseClick(box.okButton(), Qt::LeftButton);
                    break;
                case 1:
                    QTest::mouseClick(box.cancelButton(), Qt::LeftButton);
                    break;
                case 2:
                    QTest::keyClick(focus, Qt::Key_Return);
                    break;
                case 3:
                    QTest::keyClick(focus, Qt::Key_Escape);
                    break;
                case 4:
                    test::sendWindowSystemClose(&box);
                    break;
                case 5:
                    QTest::keyClick(focus, Qt::Key_F4, Qt::AltModifier);
                    break;
                case 6:
                    QTest::keyClick(focus, Qt::Key_Tab);
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                    break;
                case 7:
                    QTest::keyClick(focus, Qt::Key_Space);
                    break;
                case 8:
                    box.close();
                    break;
            }
        });
        QCOMPARE(box.exec(), answer);
        // However the answer is given, the box is hidden once exec() returns.
        QVERIFY(!box.isVisible());
    }

    // Rows for ErrorText::withFullStop. A full stop is added after letters, the slash, the colon,
    // the Chinese comma and server text. The text is left alone when it is empty or ends in '.',
    // '-', '!', ')', '?', their Chinese forms or a line break. The ASCII neighbours of '.' split,
    // '-' (0x2D) kept and '/' (0x2F) extended, so a rule by code range would fail one of them.
    void fullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("letter") << "Key violation"
                                << "Key violation.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("slash, just above") << "a/"
                                           << "a/.";
        QTest::newRow("hyphen, just below") << "a-"
                                            << "a-";
        QTest::newRow("exclamation") << "Stop!"
                                     << "Stop!";
        QTest::newRow("closing bracket") << "(x)"
                                         << "(x)";
        QTest::newRow("colon") << "Error:"
                               << "Error:.";
        QTest::newRow("question mark") << "Why?"
                                       << "Why?";
        QTest::newRow("Chinese full stop")
            << QString::fromUtf8("已中斷與資料庫的連線。尚未存檔的修改仍保留。")
            << QString::fromUtf8("已中斷與資料庫的連線。尚未存檔的修改仍保留。");
        QTest::newRow("Chinese exclamation")
            << QString::fromUtf8("停止！") << QString::fromUtf8("停止！");
        QTest::newRow("Chinese question mark")
            << QString::fromUtf8("要存檔嗎？") << QString::fromUtf8("要存檔嗎？");
        QTest::newRow("Chinese comma")
            << QString::fromUtf8("資料庫忙碌，") << QString::fromUtf8("資料庫忙碌，.");
        QTest::newRow("line break") << "Two\r\n"
                                    << "Two\r\n";
        QTest::newRow("Chinese") << QString::fromUtf8("項目名稱 必須輸入")
                                 << QString::fromUtf8("項目名稱 必須輸入.");
        QTest::newRow("server text") << "dbExpress Error: x\r\nSQL Server Error: lock conflict"
                                     << "dbExpress Error: x\r\nSQL Server Error: lock conflict.";
    }

    void fullStop() {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(ErrorText::withFullStop(message), text);
    }

    // Rows for ErrorText::applicationTitle. The file name is taken without its folder and cut at
    // its first full stop. Its first character is kept as it is and the rest is lowered:
    // "TOVREL.EXE" gives "Tovrel" and "posHost" gives "poshost". A leading full stop leaves
    // nothing.
    void applicationTitle_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("title");
        QTest::newRow("upper case with extension") << "/opt/pos/TOVREL.EXE"
                                                   << "Tovrel";
        QTest::newRow("no extension") << "/usr/bin/posHost"
                                      << "poshost";
        QTest::newRow("cut at the first full stop") << "/srv/My.Pos.bin"
                                                    << "My";
        QTest::newRow("dots in the folder only") << "/a.b/c.d/Host"
                                                 << "Host";
        QTest::newRow("no folder") << "HOST"
                                   << "Host";
        QTest::newRow("one letter") << "/x/Q.exe"
                                    << "Q";
        QTest::newRow("starts with a full stop") << "/x/.hidden"
                                                 << "";
        QTest::newRow("non-ASCII") << QString::fromUtf8("/x/ÄBÖ.exe") << QString::fromUtf8("Äbö");
        QTest::newRow("empty") << ""
                               << "";
    }

    void applicationTitle() {
        QFETCH(QString, program);
        QFETCH(QString, title);
        QCOMPARE(ErrorText::applicationTitle(program), title);
    }

    // create builds the box without showing it. The title comes from the first argument, and the
    // message passes through the same full-stop rule ("Key violation" becomes "Key violation.").
    void errorBox() {
        const auto box =
            ErrorBox::create(QStringLiteral("Tovrel"), QStringLiteral("Key violation"));
        QCOMPARE(box->windowTitle(), QStringLiteral("Tovrel"));
        QCOMPARE(box->text(), QStringLiteral("Key violation."));
        QCOMPARE(box->icon(), ConfirmBox::Icon::Critical);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->okButton()->text(), QStringLiteral("OK"));
        QVERIFY(box->okButton()->isDefault());
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QCOMPARE(box->parentWidget(), nullptr);
        // Our own frame, whose caption shows the title with or without a window manager.
        QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(box->captionButton(CaptionButton::Kind::Close), nullptr);
        // Within one pixel, because an odd width cannot centre a button exactly.
        QVERIFY(std::abs(box->okButton()->geometry().center().x() -
                         box->clientSize().width() / 2) <= 1);
    }

    void errorBoxEnds_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("OK") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("closed by the window system") << 2;
    }

    void errorBoxEnds() {
        QFETCH(int, way);
        bool seen = false;
        // No context object here. ErrorBox::show runs its own modal loop, this shot fires inside
        // it, and the box is found as the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<ConfirmBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen = true;
            // "Boom" is shown with the full stop added.
            QCOMPARE(box->text(), QStringLiteral("Boom."));
            if (way == 0)
                box->okButton()->click();
            else if (way == 1)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                test::sendWindowSystemClose(box);
        });
        ErrorBox::show(QStringLiteral("Host"), QStringLiteral("Boom"));
        // seen is set only after the box was found inside show's run, so it proves show blocked
        // until the box ended.
        QVERIFY(seen);
    }
};

// Runs every test slot of BoxesTest with this command line and returns QTest's result.
int runBoxesTest(int argc, char** argv) {
    BoxesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "BoxesTest.moc"
