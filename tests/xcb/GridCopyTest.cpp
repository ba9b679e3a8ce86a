// Copying the item list out at the keyboard, with keys sent through the X server and the clipboard
// read back through it as a spreadsheet program reads it.
#include <QApplication>
#include <QtTest>
#include <memory>
#include <string>

#include "ItemGridFixture.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "X11Client.h"
#include "XInput.h"

using namespace plusitem::ui;
using namespace plusitem::ui::test;
using plusitem::test::X11Client;
using plusitem::test::XInput;

namespace {

const char* const kAccounts[] = {"1101", "2101", "4101", "A100"};
const char* const kAccountNames[] = {"現金", "應付帳款", "銷貨收入", "雜項"};

// Thirty items, more than the grid shows: I00 to I29, their accounts in turn, every other one
// brought up automatically; I01's remark holds a tab and quotes, I02's HTML's own characters.
std::vector<std::vector<std::string>> thirtyItems() {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 30; ++i) {
        char id[16];  // room for any int: the optimiser cannot always see the range
        std::snprintf(id, sizeof id, "I%02d", i);
        std::string remark = i == 1 ? "含\t跳格與\"引號\"" : i == 2 ? "<b>&</b>" : "";
        rows.push_back({id, "項目" + std::to_string(i), i % 2 == 0 ? "-" : "+", kAccounts[i % 4],
                        i % 2 == 0 ? "Y" : "N", i == 3 ? "12.5" : "", remark});
    }
    return rows;
}

QString decoded(const std::string& bytes) {
    // Text comes as UTF-8; some owners send HTML as UTF-16 with its byte order mark.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + 2),
                                  static_cast<qsizetype>((bytes.size() - 2) / 2));
    }
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool showActive(ItemGridWindow& w) {
    w.window->show();
    w.window->activateWindow();
    if (!QTest::qWaitForWindowActive(w.window.get())) {
        return false;
    }
    w.grid->setFocus();
    return true;
}

// A text cell of the HTML form: marked as text for the spreadsheets that read it.
QString htmlText(const char* tag, const QString& escaped) {
    return QStringLiteral("<%1 class=\"t\" sdnum=\"1033;0;@\"><title>'</title>%2</%1>")
        .arg(QLatin1String(tag), escaped);
}

const QString kTitles = QStringLiteral(
    "項目代號\t項目名稱\t加減項+/-\t會計科目\t科目名稱\t沖帳帶出\t折扣率%\t備註\r\n");

}  // namespace

class GridCopyTest : public QObject {
    Q_OBJECT
    std::unique_ptr<XInput> x_;
    std::unique_ptr<X11Client> client_;

    QString clipboard(const char* target) {
        const auto bytes = client_->clipboard(
            target, [] { QCoreApplication::processEvents(); }, std::chrono::seconds(5));
        return bytes ? decoded(*bytes) : QStringLiteral("<nothing>");
    }

  private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        x_ = std::make_unique<XInput>();
        QVERIFY2(x_->usable(), "the X server has no XTEST extension");
        client_ = std::make_unique<X11Client>();
    }

    // Ctrl+C copies the current item, Ctrl+Shift+C every item, as the grid shows them: titles
    // first, tabs between the cells, CR LF after each line, the check box as Y or N, a cell with
    // a tab or quotes quoted; the same rows as an HTML table. The cursor and the window stay.
    void copiesTheCurrentItemAndTheWholeList() {
        GridDatabase db("xcbcopy");
        db.setItems(thirtyItems());
        ItemGridWindow w(db.config());
        QVERIFY(showActive(w));
        w.goTo(1, "ITEM_NAME");
        const int windowFirst = w.data->CDS_PlusItem.windowFirst();

        x_->key(XK_c, {XK_Control_L});
        QCOMPARE(clipboard("UTF8_STRING"),
                 kTitles + QStringLiteral("I01\t項目1\t+\t2101\t應付帳款\tN\t\t"
                                          "\"含\t跳格與\"\"引號\"\"\"\r\n"));
        const QString one = clipboard("text/html");
        QVERIFY2(one.contains(htmlText("th", QStringLiteral("項目代號"))), qPrintable(one));
        QVERIFY2(one.contains(htmlText("td", QStringLiteral("I01")) +
                              htmlText("td", QStringLiteral("項目1"))),
                 qPrintable(one));
        QCOMPARE(one.count(QStringLiteral("<tr>")), 2);

        x_->key(XK_c, {XK_Control_L, XK_Shift_L});
        const QString all = clipboard("UTF8_STRING");
        QVERIFY(all.startsWith(kTitles));
        QVERIFY(all.endsWith(QStringLiteral("\r\n")));
        const QStringList lines = all.chopped(2).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 31);
        QCOMPARE(lines[1], QStringLiteral("I00\t項目0\t-\t1101\t現金\tY\t\t"));
        QCOMPARE(lines[4].section(QLatin1Char('\t'), 6, 6), w.cell(3 - windowFirst, "U_RATE"));
        QVERIFY(!lines[4].section(QLatin1Char('\t'), 6, 6).isEmpty());
        // The last items lie outside the window: their account names are found all the same.
        for (int i = 25; i < 30; ++i) {
            QCOMPARE(lines[i + 1].section(QLatin1Char('\t'), 4, 4),
                     QString::fromUtf8(kAccountNames[i % 4]));
        }
        const QString html = clipboard("text/html");
        QCOMPARE(html.count(QStringLiteral("<tr>")), 31);
        QVERIFY2(html.contains(htmlText("td", QStringLiteral("&lt;b&gt;&amp;&lt;/b&gt;"))),
                 qPrintable(html));
        QVERIFY(html.contains(QStringLiteral("charset=\"utf-8\"")));
        QCOMPARE(w.data->CDS_PlusItem.recordIndex(), 1);
        QCOMPARE(w.data->CDS_PlusItem.windowFirst(), windowFirst);
        QCOMPARE(w.state(), plusitem::db::DataSetState::Browse);
    }

    // In the cell's editor Ctrl+C copies the editor's selection, as in any line edit; in edit
    // mode the grid copies nothing of its own.
    void theEditorCopiesItsSelection() {
        GridDatabase db("xcbcopyedit");
        db.setItems(thirtyItems());
        ItemGridWindow w(db.config());
        QVERIFY(showActive(w));
        w.goTo(2, "ITEM_NAME");
        x_->key(XK_F2);
        x_->key(XK_a, {XK_Control_L});
        x_->key(XK_c, {XK_Control_L});
        QCOMPARE(clipboard("UTF8_STRING"), QStringLiteral("項目2"));
        x_->key(XK_Escape);
        QTRY_VERIFY(w.grid->view()->hasFocus());
        if (w.state() != plusitem::db::DataSetState::Edit) {
            w.data->CDS_PlusItem.Edit();
        }
        x_->key(XK_c, {XK_Control_L});
        QCOMPARE(clipboard("UTF8_STRING"), QStringLiteral("項目2"));
        w.data->CDS_PlusItem.Cancel();
    }
};

int runGridCopyTest(int argc, char** argv) {
    GridCopyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GridCopyTest.moc"
