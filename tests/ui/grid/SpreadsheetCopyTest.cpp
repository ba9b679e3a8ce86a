// The grid's copy as a spreadsheet reads it: the whole list copied from the grid over items built
// to be misread (codes with leading zeros, texts that look like numbers, dates, truth values or
// formulas, tabs, quotes, line breaks, blanks at either end, Chinese), both clipboard forms read
// by LibreOffice Calc itself (soffice, headless, with its HTML and text import filters), and
// every cell it made compared with what the grid shows.
#include <unistd.h>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "../support/TestClasses.h"
#include "ItemGridFixture.h"

using namespace plusitem::ui;
using namespace plusitem::ui::test;

namespace {

// ITEM_ID, ITEM_NAME, P_M, ACC_NO, AUTO_SHOW, U_RATE, ITEM_REMARK.
const std::vector<std::vector<std::string>> hardItems = {
    {"0012", "0012", "+", "0012", "Y", "12.5", "=1+1"},
    {"012", "1E3", "-", "012", "N", "-5", "-5%"},
    {"12", "00.5", "+", "1101", "Y", "", "3-4"},
    {"1E3", "TRUE", "-", "00.5", "N", "0.125", "單行\t含跳格"},
    {"00.5", "=SUM(A1:A2)", "+", "1E3", "Y", "100", "含 \t 跳格\n第二行"},
    {"3-4", " 前後空白 ", "+", "3-4", "N", "", "  兩個空白  在中間  "},
    {"TRUE", "\"引號\"", "-", "TRUE", "Y", "0.1", "第一行\r\n\"第二行\""},
    {"=1+1", "中文名稱", "+", "-5%", "N", "", "<b>&amp;</b>"},
    {"-5%", "FALSE", "-", "=1+1", "Y", "1E-3", "'前置撇號"},
};

// One cell of Calc's comma-separated export, which quotes every text cell and no number.
struct CsvCell {
    QString text;
    bool quoted = false;
};
using CsvRow = std::vector<CsvCell>;

std::vector<CsvRow> parseCsv(const QString& csv) {
    std::vector<CsvRow> rows;
    CsvRow row;
    CsvCell cell;
    bool inQuotes = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (inQuotes) {
            if (c == QLatin1Char('"') && i + 1 < csv.size() && csv[i + 1] == QLatin1Char('"')) {
                cell.text += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                cell.text += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            cell.quoted = true;
        } else if (c == QLatin1Char(',')) {
            row.push_back(std::exchange(cell, CsvCell{}));
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < csv.size() && csv[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
            row.push_back(std::exchange(cell, CsvCell{}));
            rows.push_back(std::exchange(row, CsvRow{}));
        } else {
            cell.text += c;
        }
    }
    if (!row.empty() || !cell.text.isEmpty() || cell.quoted) {
        row.push_back(cell);
        rows.push_back(row);
    }
    return rows;
}

// What a cell of the table must become in the spreadsheet: a text, or a number.
struct Expected {
    QString text;
    std::optional<double> number;
};

// The table as the grid shows it: the titles, then each item's columns in the grid's order (the
// account name looked up, the check box as Y or N, the rate as its number). A line break is one
// character in a spreadsheet's cell.
std::vector<std::vector<Expected>> expectedTable() {
    std::vector<std::vector<Expected>> table;
    std::vector<Expected> titles;
    for (const char* t : {"項目代號", "項目名稱", "加減項+/-", "會計科目", "科目名稱", "沖帳帶出",
                          "折扣率%", "備註"}) {
        titles.push_back({QString::fromUtf8(t), std::nullopt});
    }
    table.push_back(titles);
    const auto text = [](const std::string& s) {
        QString t = QString::fromStdString(s);
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return Expected{t, std::nullopt};
    };
    for (const auto& r : hardItems) {
        table.push_back({text(r[0]), text(r[1]), text(r[2]), text(r[3]),
                         text(r[3] == "1101" ? "現金" : ""), text(r[4]),
                         r[5].empty() ? text("") : Expected{{}, std::stod(r[5])}, text(r[6])});
    }
    return table;
}

// soffice in a process group of its own, with a profile of its own under the build's tests/tmp;
// whatever of the group is left when the conversion ends is ended by the group's id.
class Calc {
  public:
    Calc(QString program, QString folder)
        : program_(std::move(program)), folder_(std::move(folder)) {}

    // Converts input with the import filter to comma-separated UTF-8 text, every text cell
    // quoted, numbers as their values; the text it wrote, or a null string.
    QString toCsv(const QString& input, const QString& importFilter) {
        const QString out = folder_ + QStringLiteral("/out");
        QDir(out).removeRecursively();
        QProcess p;
        p.setChildProcessModifier([] { ::setsid(); });
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(
            program_,
            {QStringLiteral("-env:UserInstallation=file://") + folder_ + QStringLiteral("/profile"),
             QStringLiteral("--headless"), QStringLiteral("--norestore"),
             QStringLiteral("--infilter=") + importFilter, QStringLiteral("--convert-to"),
             QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,true,true,false"),
             QStringLiteral("--outdir"), out, input});
        if (!p.waitForStarted(30000)) {
            qWarning("soffice did not start: %s", qPrintable(p.errorString()));
            return {};
        }
        const auto group = static_cast<pid_t>(p.processId());
        const bool finished = p.waitForFinished(180000);
        ::kill(-group, SIGKILL);
        if (!finished) {
            p.waitForFinished(5000);
            qWarning("soffice took longer than 3 minutes: ended");
            return {};
        }
        const QString log = QString::fromUtf8(p.readAll());
        QFile csv(out + QLatin1Char('/') + QFileInfo(input).completeBaseName() +
                  QStringLiteral(".csv"));
        if (!csv.open(QIODevice::ReadOnly)) {
            qWarning("soffice wrote no csv: %s", qPrintable(log));
            return {};
        }
        return QString::fromUtf8(csv.readAll());
    }

  private:
    QString program_;
    QString folder_;
};

QString describe(const CsvCell& c) {
    return c.quoted ? QStringLiteral("text \"%1\"").arg(c.text)
                    : QStringLiteral("number %1").arg(c.text);
}

QString describe(const Expected& e) {
    return e.number ? QStringLiteral("number %1").arg(*e.number)
                    : QStringLiteral("text \"%1\"").arg(e.text);
}

// Every cell Calc made against the table (rows matched by their first cell, the code, as Calc
// may not keep the grid's order); the differences, one per line.
QString differences(const std::vector<CsvRow>& read,
                    const std::vector<std::vector<Expected>>& table,
                    const std::function<QString(const QString&)>& calcKeeps) {
    QString out;
    if (read.size() != table.size()) {
        out += QStringLiteral("%1 rows read, %2 expected\n").arg(read.size()).arg(table.size());
    }
    std::map<QString, const CsvRow*> byCode;
    for (const CsvRow& r : read) {
        if (!r.empty()) {
            byCode[r[0].text] = &r;
        }
    }
    for (const auto& want : table) {
        const auto found = byCode.find(calcKeeps(want[0].text));
        if (found == byCode.end()) {
            out += QStringLiteral("no row for \"%1\"\n").arg(want[0].text);
            continue;
        }
        const CsvRow& got = *found->second;
        for (std::size_t c = 0; c < want.size(); ++c) {
            const CsvCell cell = c < got.size() ? got[c] : CsvCell{};
            const Expected& e = want[c];
            bool same = false;
            if (e.number) {
                bool ok = false;
                const double v = cell.text.toDouble(&ok);
                same = !cell.quoted && ok && v == *e.number;
            } else {
                const QString kept = calcKeeps(e.text);
                // Calc writes an empty cell unquoted: it holds no text to quote.
                same = kept.isEmpty() ? cell.text.isEmpty() : cell.quoted && cell.text == kept;
            }
            if (!same) {
                out += QStringLiteral("row \"%1\" column %2: %3, expected %4\n")
                           .arg(want[0].text)
                           .arg(c + 1)
                           .arg(describe(cell), describe(e));
            }
        }
    }
    return out;
}

bool writeFile(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

}  // namespace

class SpreadsheetCopyTest : public QObject {
    Q_OBJECT
    QString soffice_;
    QString folder_;
    std::unique_ptr<GridDatabase> db_;
    std::unique_ptr<ItemGridWindow> w_;
    QString html_;
    QString text_;

  public:
    explicit SpreadsheetCopyTest(QString soffice) : soffice_(std::move(soffice)) {}

  private slots:
    void initTestCase() {
        folder_ = QStringLiteral(PLUSITEM_TEST_TMP) + QStringLiteral("/spreadsheet-copy");
        QDir(folder_).removeRecursively();
        QVERIFY(QDir().mkpath(folder_));
        db_ = std::make_unique<GridDatabase>("spreadsheetcopy");
        db_->setItems(hardItems);
        w_ = std::make_unique<ItemGridWindow>(db_->config());
        w_->show();
        w_->key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied != nullptr && copied->hasHtml() && copied->hasText());
        html_ = copied->html();
        text_ = copied->text();
    }

    void cleanupTestCase() {
        w_.reset();
        db_.reset();
    }

    // The HTML form, which Calc takes when it pastes: every code and text exactly as the grid
    // shows it, none of them a number, a date, a truth value or a formula; the rates numbers.
    // Calc's HTML import keeps no tab in a one-line text (it puts a blank in its place), so a
    // one-line text with a tab is expected with a blank there; in a text of several lines the
    // tabs are kept.
    void calcReadsTheHtmlForm() {
        const QString input = folder_ + QStringLiteral("/copy-html.html");
        QVERIFY(writeFile(input, html_));
        Calc calc(soffice_, folder_);
        const QString csv = calc.toCsv(input, QStringLiteral("HTML (StarCalc)"));
        QVERIFY2(!csv.isNull(), "LibreOffice Calc read nothing");
        const auto calcKeeps = [](const QString& text) {
            if (text.contains(QLatin1Char('\n'))) {
                return text;
            }
            QString t = text;
            return t.replace(QLatin1Char('\t'), QLatin1Char(' '));
        };
        const QString diff = differences(parseCsv(csv), expectedTable(), calcKeeps);
        QVERIFY2(diff.isEmpty(),
                 qPrintable(QStringLiteral("\n") + diff + QStringLiteral("HTML:\n") + html_));
    }

    // The text form, tab-separated, read by Calc's text import with tab as the separator and the
    // code and text columns declared as text, as a user declares them in its import dialog (the
    // text form carries no types): every cell exactly, the quoted tabs, quotes and line breaks
    // inside a cell included.
    void calcReadsTheTextForm() {
        const QString input = folder_ + QStringLiteral("/copy-text.txt");
        QVERIFY(writeFile(input, text_));
        Calc calc(soffice_, folder_);
        const QString csv =
            calc.toCsv(input, QStringLiteral("Text - txt - csv (StarCalc):9,34,76,1,"
                                             "1/2/2/2/3/2/4/2/5/2/6/2/7/1/8/2,1033,true,false"));
        QVERIFY2(!csv.isNull(), "LibreOffice Calc read nothing");
        const QString diff =
            differences(parseCsv(csv), expectedTable(), [](const QString& t) { return t; });
        QVERIFY2(diff.isEmpty(),
                 qPrintable(QStringLiteral("\n") + diff + QStringLiteral("Text:\n") + text_));
    }
};

int runSpreadsheetCopyTest(int argc, char** argv) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::fputs("LibreOffice Calc (soffice) is not installed: SpreadsheetCopyTest skipped.\n",
                   stderr);
        return plusitem::test::skippedExitCode;
    }
    SpreadsheetCopyTest test(soffice);
    return QTest::qExec(&test, argc, argv);
}

#include "SpreadsheetCopyTest.moc"
