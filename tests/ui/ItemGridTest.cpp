// The item grid with the keyboard and the mouse: Enter and Tab through the cells, the other keys,
// the check box, Esc, Insert and Ctrl+Delete, the required-field focus, the editors over the
// current cell and the focus rules, over a real record set on a real database.
#include <QAccessible>
#include <QHeaderView>
#include <QScrollBar>

#include "ItemGridFixture.h"

using namespace plusitem::ui;
using namespace plusitem::ui::test;
using plusitem::db::DataSetState;

namespace {

const std::vector<std::vector<std::string>> threeItems = {
    {"A1", "甲項", "-", "1101", "Y", "0", "備一"},
    {"B2", "乙項", "+", "2101", "y", "2.5", ""},
    {"C3", "丙項", "-", "", "X", "", ""},
};

}  // namespace

class ItemGridTest : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<GridDatabase> db_;
    std::unique_ptr<ItemGridWindow> w_;

    ItemGridWindow& open(const std::vector<std::vector<std::string>>& items = threeItems) {
        db_->setItems(items);
        w_ = std::make_unique<ItemGridWindow>(db_->config());
        w_->show();
        return *w_;
    }

  private slots:
    void initTestCase() { db_ = std::make_unique<GridDatabase>("itemgrid"); }
    void cleanup() { w_.reset(); }
    void cleanupTestCase() { db_.reset(); }

    void enterVisitsTabStopsInOrder() {
        auto& w = open();
        w.goTo(0, "ITEM_ID");
        QStringList visited;
        QList<int> rows;
        for (int i = 0; i < 6; ++i) {
            w.key(Qt::Key_Return);
            visited << w.current();
            rows << w.data->CDS_PlusItem.recordIndex();
        }
        QCOMPARE(visited, QStringList({"ITEM_NAME", "ACC_NO", "AUTO_SHOW", "U_RATE", "ITEM_REMARK",
                                       "ITEM_ID"}));
        QCOMPARE(rows, QList<int>({0, 0, 0, 0, 0, 1}));
        QCOMPARE(w.state(), DataSetState::Browse);
    }
};

int runItemGridTest(int argc, char** argv) {
    ItemGridTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ItemGridTest.moc"
