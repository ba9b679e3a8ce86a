#pragma once

// The dialog's item grid and its two editor controls in a window of their own, configured as the
// dialog configures them, over the item data of a real Firebird database; a line edit stands for
// the dialog's other controls. Keys go through the window as the window system delivers them
// (to an open pop-up list first, else to the focus widget), followed by the queued work; message
// boxes are answered by a zero timer.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "UiTestSupport.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/dialog/ItemGridSetup.h"
#include "plusitem/ui/CellEditor.h"
#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/DBComboBox.h"
#include "plusitem/ui/DBLookupCombo.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/DropDownPopup.h"
#include "plusitem/ui/GridModel.h"
#include "plusitem/ui/GridView.h"
#include "plusitem/ui/QueuedTab.h"

namespace plusitem::ui::test {

// A database with the schema and a chart of accounts, shared by the tests of one class; each
// test puts its own items in.
class GridDatabase {
  public:
    // schemaSql: the tables as a shop's database declares them, instead of the project's own.
    explicit GridDatabase(const std::string& name, const std::string& schemaSql = "")
        : db_(name, schemaSql, schemaSql.empty()),
          config_(name),
          link_(std::make_unique<plusitem::test::DirectLink>(db_.path())) {
        config_.writeStandard(db_.path());
        const char* const accounts[][4] = {
            {"1101", "現金", "1", "資產"},     {"1102", "銀行存款", "1", "資產"},
            {"1201", "應收帳款", "1", "資產"}, {"2101", "應付帳款", "2", "負債"},
            {"4101", "銷貨收入", "4", "收入"}, {"A100", "雜項", "9", "其他"},
        };
        for (const auto& a : accounts) {
            link_->exec(
                "insert into ACC_KIND (ACC_NO, ACC_NAME, KIND_CODE, KIND_CODE_NAME) "
                "values (?, ?, ?, ?)",
                {db::Value::text(a[0]), db::Value::text(plusitem::test::big5(a[1])),
                 db::Value::text(a[2]), db::Value::text(plusitem::test::big5(a[3]))});
        }
    }

    // Replaces every item; each row: ITEM_ID, ITEM_NAME, P_M, ACC_NO, AUTO_SHOW, U_RATE,
    // ITEM_REMARK as UTF-8 text, "" for no value.
    void setItems(const std::vector<std::vector<std::string>>& rows) {
        link_->exec("delete from PLUS_ITEM");
        for (const auto& r : rows) {
            std::vector<db::Value> params;
            for (std::size_t i = 0; i < 7; ++i) {
                const std::string v = i < r.size() ? r[i] : "";
                if (v.empty()) {
                    params.emplace_back();  // in place: GCC 12 warns falsely when one is moved
                } else if (i == 5) {
                    params.push_back(db::Value::real(std::stod(v)));
                } else {
                    params.push_back(db::Value::text(plusitem::test::big5(v)));
                }
            }
            link_->exec(
                "insert into PLUS_ITEM (ITEM_ID, ITEM_NAME, P_M, ACC_NO, AUTO_SHOW, U_RATE, "
                "ITEM_REMARK) values (?, ?, ?, ?, ?, ?, ?)",
                params);
        }
    }

    // One column of the stored item, as UTF-8; "<null>" for no value, "<none>" for no row.
    std::string stored(const std::string& itemId, const std::string& column) {
        const auto rows = link_->query("select " + column + " from PLUS_ITEM where ITEM_ID = ?",
                                       {db::Value::text(plusitem::test::big5(itemId))});
        if (rows.empty()) {
            return "<none>";
        }
        const db::Value& v = rows[0][0];
        if (v.isNull()) {
            return "<null>";
        }
        return v.isText() ? Cp950Text::toUnicode(v.bytes()).toStdString() : "<number>";
    }
    // A column of the stored item as its bytes, hexadecimal.
    std::string storedBytes(const std::string& itemId, const std::string& column) {
        const auto rows = link_->query("select " + column + " from PLUS_ITEM where ITEM_ID = ?",
                                       {db::Value::text(plusitem::test::big5(itemId))});
        if (rows.empty() || rows[0][0].isNull()) {
            return "<none>";
        }
        const std::string& b = rows[0][0].bytes();
        return QByteArray(b.data(), static_cast<qsizetype>(b.size())).toHex().toStdString();
    }
    int itemCount() {
        return static_cast<int>(link_->query("select ITEM_ID from PLUS_ITEM").size());
    }

    plusitem::test::DirectLink& link() { return *link_; }
    const plusitem::test::TestConfig& config() const { return config_; }
    const std::string& path() const { return db_.path(); }

  private:
    plusitem::test::TestDatabase db_;
    plusitem::test::TestConfig config_;
    std::unique_ptr<plusitem::test::DirectLink> link_;
};

// What a message box showed, and the button that answered it.
struct BoxSeen {
    bool shown = false;
    QString title;
    QString text;
    QStringList buttons;
};

// Answers the next modal message box with the button whose text is given, once it is up.
class BoxAnswer {
  public:
    explicit BoxAnswer(QString button) : button_(std::move(button)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* box = QApplication::activeModalWidget();
            if (!isBox(box) || !box->isVisible()) {
                return;
            }
            timer_.stop();
            seen_.shown = true;
            seen_.title = box->windowTitle();
            seen_.text = boxText(box);
            seen_.buttons = boxButtons(box);
            if (!clickBoxButton(box, button_)) {
                box->close();
            }
        });
        timer_.start();
    }
    const BoxSeen& seen() const { return seen_; }

  private:
    QString button_;
    QTimer timer_;
    BoxSeen seen_;
};

class ItemGridWindow {
  public:
    explicit ItemGridWindow(const plusitem::test::TestConfig& config)
        : data(std::make_unique<data::PlusItemData>(config.locator())),
          window(std::make_unique<QWidget>()) {
        window->resize(760, 260);
        window->setFont(QFont(QStringLiteral("Noto Sans CJK TC"), 9));
        lookup = new DBLookupCombo(window.get());
        lookup->setObjectName(QStringLiteral("wwDBLookupCombo1"));
        grid = new DataGrid(window.get());
        grid->setObjectName(QStringLiteral("wwDBGrid1"));
        combo = new DBComboBox(window.get());
        combo->setObjectName(QStringLiteral("wwDBComboBox1"));
        other = new QLineEdit(window.get());
        other->setObjectName(QStringLiteral("other"));
        grid->setGeometry(0, 0, 760, 200);
        other->setGeometry(0, 220, 200, 24);
        dialog::ItemGridSetup::apply(*grid, *lookup, *combo, *data);
        // What the dialog's key-press handler does: Enter queues one Tab.
        grid->setOnKeyPress([this](QChar& key) {
            keyPresses << key;
            if (key == QLatin1Char('\r')) {
                QueuedTab::post();
            }
        });
        data->loaded();
    }
    ~ItemGridWindow() {
        data->beginDestroy();
        window.reset();
        data.reset();
    }

    void show() {
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get())) {
            qWarning("grid window not active");
        }
        grid->setFocus();
        settle();
    }

    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // One keystroke as the window system delivers it, then the queued work (a queued Tab).
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QString t = text;
        if (t.isNull()) {
            t = textOf(k, mods);
        }
        QTest::sendKeyEvent(QTest::Press, window->windowHandle(), k, t, mods);
        QTest::sendKeyEvent(QTest::Release, window->windowHandle(), k, t, mods);
        settle();
    }
    void type(const QString& text) {
        for (const QChar c : text) {
            const ushort u = c.toUpper().unicode();
            const auto k = (u >= 0x20 && u < 0x7F) ? static_cast<Qt::Key>(u) : Qt::Key_unknown;
            key(k, Qt::NoModifier, QString(c));
        }
    }

    int col(const QString& field) const { return grid->columnIndex(field); }
    int row() const { return grid->model()->activeRow(); }
    QString current() const { return grid->currentFieldName(); }
    QString cell(int r, const QString& field) const {
        return grid->model()->cellText(r, col(field));
    }
    // The current record's field, shown as text.
    QString value(const QString& field) const {
        const db::Field* f = data->CDS_PlusItem.findField(field.toStdString());
        return f ? Cp950Text::toUnicode(f->asString()) : QString();
    }
    QPoint cellCentre(int r, const QString& field) const {
        return grid->cellRect(r, col(field)).center();
    }
    void click(int r, const QString& field) {
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cellCentre(r, field));
        settle();
    }
    void doubleClick(int r, const QString& field) {
        QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, cellCentre(r, field));
        settle();
    }
    // Puts the cursor on a cell with the keyboard-free calls a test may use to start from.
    void goTo(int record, const QString& field) {
        data->CDS_PlusItem.moveBy(record - data->CDS_PlusItem.recordIndex());
        grid->setCurrentColumn(col(field));
        settle();
    }
    db::DataSetState state() const { return data->CDS_PlusItem.state(); }

    std::unique_ptr<data::PlusItemData> data;
    std::unique_ptr<QWidget> window;
    DBLookupCombo* lookup = nullptr;
    DataGrid* grid = nullptr;
    DBComboBox* combo = nullptr;
    QLineEdit* other = nullptr;
    QList<QChar> keyPresses;

  private:
    static QString textOf(Qt::Key k, Qt::KeyboardModifiers mods) {
        switch (k) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                return QStringLiteral("\r");
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                return QStringLiteral("\t");
            case Qt::Key_Escape:
                return QString(QChar(0x1B));
            case Qt::Key_Backspace:
                return QStringLiteral("\b");
            case Qt::Key_Space:
                return (mods & (Qt::ControlModifier | Qt::AltModifier)) ? QString()
                                                                        : QStringLiteral(" ");
            default:
                return QString();
        }
    }
};

}  // namespace plusitem::ui::test
