// What the item grid shows fits its cells: a number too wide for its column keeps its leading
// digits and ends in "…" (never clipped at its left edge, where it would read as another
// number), a remark's line breaks show as marks on one line, and the tooltip and the cell's
// editor hold the whole value. Checked on the grid's own rendering over a real record set.
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QTableView>
#include <QToolTip>

#include "ItemGridFixture.h"

using namespace plusitem::ui;
using namespace plusitem::ui::test;

namespace {

const QString Mark = QString(QChar(0x23CE));

}  // namespace

class GridFitTest : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<GridDatabase> db_;
    std::unique_ptr<ItemGridWindow> w_;

    // Row 0 holds the cursor; row 1 the value looked at, in the column named.
    ItemGridWindow& open(const QString& field, const QString& value) {
        std::vector<std::string> item = {"B2", "乙項", "+", "2101", "Y", "", ""};
        item[field == QLatin1String("U_RATE") ? 5 : 6] = value.toStdString();
        db_->setItems({{"A1", "甲項", "-", "1101", "Y", "1", "x"}, item});
        w_ = std::make_unique<ItemGridWindow>(db_->config());
        w_->show();
        w_->goTo(0, "ITEM_ID");
        return *w_;
    }

    // The pixels of a cell's text area, as the grid drew them.
    static QImage drawnText(ItemGridWindow& w, int row, const QString& field) {
        QWidget* viewport = w.grid->view()->viewport();
        const QImage all = renderOn(viewport, Qt::white);
        return all.copy(textArea(w.grid->cellRect(row, w.col(field))));
    }
    // The text area less a pixel at the top and bottom, where the grid's lines may run.
    static QRect textArea(const QRect& cell) { return cell.adjusted(2, 1, -2, -1); }
    // The same area with the given text drawn as a cell draws it.
    static QImage expectedText(ItemGridWindow& w, int row, const QString& field,
                               const QString& text) {
        QWidget* viewport = w.grid->view()->viewport();
        const QRect cell = w.grid->cellRect(row, w.col(field));
        QImage image(viewport->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.fillRect(cell, viewport->palette().base());
        painter.setFont(w.grid->view()->font());
        painter.setPen(viewport->palette().color(QPalette::Text));
        const auto alignment = Qt::Alignment(
            w.grid->model()->index(row, w.col(field)).data(Qt::TextAlignmentRole).toInt());
        painter.drawText(cell.adjusted(2, 0, -2, 0), static_cast<int>(alignment), text);
        painter.end();
        return image.copy(textArea(cell));
    }

  private slots:
    void initTestCase() { db_ = std::make_unique<GridDatabase>("gridfit"); }
    void cleanup() { w_.reset(); }
    void cleanupTestCase() { db_.reset(); }

    void shownAsItFits_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("oneLine");  // the value on one line
        QTest::addColumn<QString>("leading");  // what the cell must show first
        QTest::addColumn<bool>("elided");
        QTest::newRow("a rate of many digits") << "U_RATE"
                                               << "33.3333333333333"
                                               << "33.3333333333333"
                                               << "33.33" << true;
        QTest::newRow("a rate with an exponent") << "U_RATE"
                                                 << "1.23456789012346E16"
                                                 << "1.23456789012346E16"
                                                 << "1.2345" << true;
        QTest::newRow("a rate that fits") << "U_RATE"
                                          << "2.5"
                                          << "2.5"
                                          << "2.5" << false;
        QTest::newRow("a remark of three lines")
            << "ITEM_REMARK"
            << "一\r\n二\n三" << ("一" + Mark + "二" + Mark + "三") << "一" << false;
    }

    void shownAsItFits() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, oneLine);
        QFETCH(QString, leading);
        QFETCH(bool, elided);
        auto& w = open(field, value);
        QCOMPARE(w.cell(1, field), value);
        w.goTo(0, field);  // the column in sight; the cell looked at is not the current one
        const QRect cell = w.grid->cellRect(1, w.col(field));
        const QFontMetrics metrics(w.grid->view()->font());
        QVERIFY(w.grid->view()->viewport()->rect().contains(cell));
        const int room = cell.width() - 4;
        QCOMPARE(metrics.horizontalAdvance(oneLine) > room, elided);

        // The text expected: the leading characters and "…", or all of it on one line.
        const QString expected =
            elided ? metrics.elidedText(oneLine, Qt::ElideRight, room) : oneLine;
        QVERIFY2(expected.startsWith(leading), qPrintable(expected));
        QCOMPARE(expected.endsWith(QChar(0x2026)), elided);
        QVERIFY(drawnText(w, 1, field) == expectedText(w, 1, field, expected));

        // The tooltip and the cell's editor hold the whole value.
        if (elided || oneLine != value) {
            QWidget* viewport = w.grid->view()->viewport();
            QHelpEvent help(QEvent::ToolTip, cell.center(), viewport->mapToGlobal(cell.center()));
            QApplication::sendEvent(viewport, &help);
            QCOMPARE(QToolTip::text(), value);
            QToolTip::hideText();
        }
        w.goTo(1, field);
        w.key(Qt::Key_F2);
        QVERIFY(w.grid->cellEditor()->isVisible());
        QCOMPARE(w.grid->cellEditor()->text(), value);
    }

    // Edited in its cell, a remark keeps its line breaks.
    void remarkKeepsItsLineBreaks() {
        auto& w = open("ITEM_REMARK", "一\r\n二");
        w.goTo(1, "ITEM_REMARK");
        w.key(Qt::Key_F2);
        w.key(Qt::Key_End);
        w.type("x");
        w.key(Qt::Key_Return);
        QCOMPARE(QString::fromStdString(db_->stored("B2", "ITEM_REMARK")), QString("一\r\n二x"));
    }
};

int runGridFitTest(int argc, char** argv) {
    GridFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "GridFitTest.moc"
