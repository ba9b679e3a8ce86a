// The dialog's layout remembered per user between dialogs: the window's place and size and the
// grid's column widths as the user left them come back in the next dialog; a value that is bad
// or missing, and a place off every screen, fall back to the dialog's own layout; the file is
// the dialog's own, beside the user's settings file, which stays as it was.
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "DialogTestSupport.h"
#include "TestSupport.h"
#include "plusitem/dialog/FormLayout.h"
#include "plusitem/dialog/TFormPlusItem.h"
#include "plusitem/ui/DataGrid.h"

using plusitem::dialog::FormLayout;
using plusitem::dialog::TFormPlusItem;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Runs the dialog modally with step inside the run, then closes it as the user does.
void runModal(TFormPlusItem& form, const std::function<void()>& step) {
    plusitem::test::whenNotWaiting(&form, form.databaseWait(), [&] {
        QVERIFY(QTest::qWaitForWindowActive(&form));
        step();
        form.Close();
    });
    form.showModal();
}

int columnWidth(TFormPlusItem& form, const QString& field) {
    return form.wwDBGrid1->view()->horizontalHeader()->sectionSize(
        form.wwDBGrid1->columnIndex(field));
}

}  // namespace

class DialogLayoutTest : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<plusitem::test::TestDatabase> db_;
    std::unique_ptr<plusitem::test::TestConfig> config_;
    std::string settingsFile_;

    // A locator whose settings file names the test's connection files, as a till's does.
    plusitem::db::ConfigLocator locator() const {
        return plusitem::db::ConfigLocator(settingsFile_, config_->dir());
    }
    // The dialog's own file, beside the settings file.
    std::string layoutFile() const {
        return (std::filesystem::path(settingsFile_).parent_path() / "Plus_item.ini").string();
    }
    static QRect desktop() { return QGuiApplication::primaryScreen()->availableGeometry(); }

  private slots:
    void initTestCase() {
        db_ = std::make_unique<plusitem::test::TestDatabase>(
            "layout", "INSERT INTO PLUS_ITEM (ITEM_ID, ITEM_NAME) VALUES ('A', 'a');\n");
        config_ = std::make_unique<plusitem::test::TestConfig>("layout");
        config_->writeStandard(db_->path());
        settingsFile_ = config_->writeUserSettings() + "/Borland/DBExpress.conf";
    }
    void init() { std::filesystem::remove(layoutFile()); }
    void cleanupTestCase() {
        config_.reset();
        db_.reset();
    }

    // Moved, resized and with a column dragged wider in one dialog; the next comes back so. The
    // settings file beside it is untouched.
    void rememberedAcrossDialogs() {
        const std::string settings = readFile(settingsFile_);
        const QRect area = desktop();
        const QRect left(area.topLeft() + QPoint(7, 9), QSize(700, 420));
        QVERIFY(area.contains(left));
        {
            auto form = TFormPlusItem::create(locator());
            runModal(*form, [&] {
                form->setGeometry(left);
                form->wwDBGrid1->view()->horizontalHeader()->resizeSection(
                    form->wwDBGrid1->columnIndex("ITEM_NAME"), 151);
            });
        }
        QVERIFY(std::filesystem::exists(layoutFile()));
        QCOMPARE(readFile(settingsFile_), settings);

        auto again = TFormPlusItem::create(locator());
        QRect shown;
        int width = 0;
        runModal(*again, [&] {
            shown = again->frameGeometry();
            width = columnWidth(*again, "ITEM_NAME");
        });
        QCOMPARE(shown, left);
        QCOMPARE(width, 151);

        // Maximised when closed: the place and size it had before come back.
        const QRect before(area.topLeft() + QPoint(20, 30), QSize(720, 430));
        runModal(*again, [&] {
            again->setGeometry(before);
            again->maximize();
        });
        auto third = TFormPlusItem::create(locator());
        runModal(*third, [&] { shown = third->frameGeometry(); });
        QCOMPARE(shown, before);
    }

    // What the file says, and what the next dialog makes of it: the dialog's own place (centred
    // on the desktop), size and widths stand in for anything not good.
    void badValuesFallBack_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("placeKept");
        QTest::addColumn<bool>("sizeKept");
        QTest::addColumn<int>("nameWidth");  // 0: the column's own
        const QString good = "[FormPlusItem]\nLeft=%1\nTop=%2\nWidth=700\nHeight=420\n";
        QTest::newRow("good") << good + "[wwDBGrid1]\nITEM_NAME=150\n" << true << true << 150;
        QTest::newRow("no file") << QString() << false << false << 0;
        QTest::newRow("empty file") << QString("") << false << false << 0;
        QTest::newRow("a value missing") << "[FormPlusItem]\nLeft=%1\nTop=%2\nWidth=700\n"
                                         << false << false << 0;
        QTest::newRow("not a number") << "[FormPlusItem]\nLeft=%1\nTop=%2\nWidth=7OO\nHeight=420\n"
                                      << false << false << 0;
        QTest::newRow("a number and more")
            << "[FormPlusItem]\nLeft=%1px\nTop=%2\nWidth=700\nHeight=420\n"
            << false << false << 0;
        QTest::newRow("negative size")
            << "[FormPlusItem]\nLeft=%1\nTop=%2\nWidth=-700\nHeight=420\n"
            << false << false << 0;
        QTest::newRow("smaller than the frame")
            << "[FormPlusItem]\nLeft=%1\nTop=%2\nWidth=5\nHeight=5\n"
            << false << false << 0;
        QTest::newRow("larger than every screen")
            << "[FormPlusItem]\nLeft=%1\nTop=%2\nWidth=30000\nHeight=420\n"
            << false << false << 0;
        QTest::newRow("too large a number")
            << "[FormPlusItem]\nLeft=99999999999\nTop=%2\nWidth=700\nHeight=420\n"
            << false << false << 0;
        QTest::newRow("off every screen, right")
            << "[FormPlusItem]\nLeft=20000\nTop=%2\nWidth=700\nHeight=420\n"
            << false << true << 0;
        QTest::newRow("off every screen, above")
            << "[FormPlusItem]\nLeft=%1\nTop=-400\nWidth=700\nHeight=420\n"
            << false << true << 0;
        QTest::newRow("caption above the screen")
            << "[FormPlusItem]\nLeft=%1\nTop=-5\nWidth=700\nHeight=420\n"
            << false << true << 0;
        QTest::newRow("column width zero") << "[wwDBGrid1]\nITEM_NAME=0\n" << false << false << 0;
        QTest::newRow("column width not a number") << "[wwDBGrid1]\nITEM_NAME=wide\n"
                                                   << false << false << 0;
        QTest::newRow("column width huge") << "[wwDBGrid1]\nITEM_NAME=1000000\n"
                                           << false << false << 0;
        QTest::newRow("a field the grid does not show") << "[wwDBGrid1]\nNO_SUCH=80\nITEM_NAME=90\n"
                                                        << false << false << 90;
    }

    void badValuesFallBack() {
        QFETCH(QString, text);
        QFETCH(bool, placeKept);
        QFETCH(bool, sizeKept);
        QFETCH(int, nameWidth);
        const QRect area = desktop();
        const QPoint at = area.topLeft() + QPoint(7, 9);
        if (!text.isNull()) {
            QString filled = text;
            filled.replace("%1", QString::number(at.x())).replace("%2", QString::number(at.y()));
            writeFile(layoutFile(), filled.toStdString());
        }
        // The dialog's own layout, from a dialog without a remembered one.
        QRect own;
        int ownWidth = 0;
        {
            auto plain = TFormPlusItem::create(
                plusitem::db::ConfigLocator(config_->dir() + "/none.conf", config_->dir()));
            runModal(*plain, [&] {
                own = plain->frameGeometry();
                ownWidth = columnWidth(*plain, "ITEM_NAME");
            });
        }
        auto form = TFormPlusItem::create(locator());
        QRect shown;
        int width = 0;
        runModal(*form, [&] {
            shown = form->frameGeometry();
            width = columnWidth(*form, "ITEM_NAME");
        });
        QCOMPARE(shown.size(), sizeKept ? QSize(700, 420) : own.size());
        if (placeKept) {
            QCOMPARE(shown.topLeft(), at);
        } else {
            // Centred on the desktop, as a dialog without a remembered place.
            const QRect virt = QGuiApplication::primaryScreen()->virtualGeometry();
            const QPoint centre =
                virt.topLeft() + QPoint(qMax(0, (virt.width() - shown.width()) / 2),
                                        qMax(0, (virt.height() - shown.height()) / 2));
            QCOMPARE(shown.topLeft(), centre);
        }
        QCOMPARE(width, nameWidth != 0 ? nameWidth : ownWidth);
    }

    // The file is replaced whole, never left half written: a write goes through a file of its
    // own that then takes the name, and nothing else is left in the folder.
    void writtenWhole() {
        FormLayout layout;
        layout.window = QRect(1, 2, 300, 200);
        layout.columnWidths = {{"ITEM_ID", 40}, {"ITEM_NAME", 120}};
        const std::string dir = config_->dir() + "/written";
        std::filesystem::create_directories(dir);
        writeFile(dir + "/Plus_item.ini", "old");
        layout.write(dir + "/Plus_item.ini");
        QCOMPARE(FormLayout::read(dir + "/Plus_item.ini").text(), layout.text());
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) {
            ++files;
        }
        QCOMPARE(files, 1);
        // A folder not there yet is made.
        layout.write(dir + "/new/Plus_item.ini");
        QCOMPARE(FormLayout::read(dir + "/new/Plus_item.ini").window, layout.window);
    }
};

int runDialogLayoutTest(int argc, char** argv) {
    DialogLayoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DialogLayoutTest.moc"
