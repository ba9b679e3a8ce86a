#include "plusitem/ui/GridCopy.h"

#include <QMimeData>
#include <utility>

namespace plusitem::ui {

namespace {

QString textCell(const QString& cell) {
    if (!cell.contains(QLatin1Char('\t')) && !cell.contains(QLatin1Char('\n')) &&
        !cell.contains(QLatin1Char('\r')) && !cell.contains(QLatin1Char('"'))) {
        return cell;
    }
    QString quoted = cell;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void addTextLine(QString& out, const QStringList& cells) {
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            out += QLatin1Char('\t');
        }
        out += textCell(cells[i]);
    }
    out += QStringLiteral("\r\n");
}

// One line of a text for HTML, every character kept: a tab as its character reference, and a
// blank that HTML would fold away (at either end of the line, or beside another blank or a tab)
// as &nbsp;, which Calc reads back as a plain blank (and folds a plain blank beside it into it).
QString htmlLine(const QString& line) {
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    QString out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char(' ')) {
            const bool plain =
                i > 0 && i + 1 < line.size() && !isBlank(line[i - 1]) && !isBlank(line[i + 1]);
            out += plain ? QStringLiteral(" ") : QStringLiteral("&nbsp;");
        } else if (c == QLatin1Char('\t')) {
            out += QStringLiteral("&#9;");
        } else if (c == QLatin1Char('&')) {
            out += QStringLiteral("&amp;");
        } else if (c == QLatin1Char('<')) {
            out += QStringLiteral("&lt;");
        } else if (c == QLatin1Char('>')) {
            out += QStringLiteral("&gt;");
        } else if (c == QLatin1Char('"')) {
            out += QStringLiteral("&quot;");
        } else {
            out += c;
        }
    }
    return out;
}

// A text's lines, each line break a <br> with a line end after it (Gnumeric keeps the line end
// and drops the <br>).
QString htmlText(const QString& text) {
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out;
    const QStringList lines = unified.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            out += QStringLiteral("<br>\n");
        }
        out += htmlLine(lines[i]);
    }
    return out;
}

// A cell that a spreadsheet must take as the text it shows: Calc reads the text number format
// "@" in sdnum, Excel the class's mso-number-format. Gnumeric reads the cell as if typed and
// honours no format; a leading apostrophe makes typing a text, so the cell starts with one inside
// <title>, which Calc (and a browser) leaves out of the cell.
QString htmlTextCell(const QString& text, const char* tag) {
    const QString marker = text.isEmpty() ? QString() : QStringLiteral("<title>'</title>");
    return QStringLiteral("<%1 class=\"t\" sdnum=\"1033;0;@\">%2%3</%1>")
        .arg(QLatin1String(tag), marker, htmlText(text));
}

// A number: its value for Calc in sdval (with the general number format, which sdval needs), the
// text the grid shows for everyone else.
QString htmlNumberCell(const QString& text, double value) {
    return QStringLiteral("<td sdval=\"%1\" sdnum=\"1033;0;General\">%2</td>")
        .arg(QString::number(value, 'g', 17), htmlText(text));
}

void addHtmlTitles(QString& out, const QStringList& titles) {
    out += QStringLiteral("<tr>");
    for (const QString& title : titles) {
        out += htmlTextCell(title, "th");
    }
    out += QStringLiteral("</tr>\r\n");
}

void addHtmlRow(QString& out, const GridCopy::Row& cells) {
    out += QStringLiteral("<tr>");
    for (const GridCopy::Cell& cell : cells) {
        out +=
            cell.number ? htmlNumberCell(cell.text, *cell.number) : htmlTextCell(cell.text, "td");
    }
    out += QStringLiteral("</tr>\r\n");
}

}  // namespace

GridCopy::GridCopy(QStringList titles, std::vector<Row> rows)
    : titles_(std::move(titles)), rows_(std::move(rows)) {}

QString GridCopy::text() const {
    QString out;
    addTextLine(out, titles_);
    for (const Row& row : rows_) {
        QStringList cells;
        for (const Cell& cell : row) {
            cells << cell.text;
        }
        addTextLine(out, cells);
    }
    return out;
}

QString GridCopy::html() const {
    QString out = QStringLiteral(
        "<html><head><meta charset=\"utf-8\">"
        "<style>.t{mso-number-format:\"\\@\";}</style></head><body>\r\n<table>\r\n");
    addHtmlTitles(out, titles_);
    for (const Row& row : rows_) {
        addHtmlRow(out, row);
    }
    out += QStringLiteral("</table>\r\n</body></html>\r\n");
    return out;
}

std::unique_ptr<QMimeData> GridCopy::mimeData() const {
    auto data = std::make_unique<QMimeData>();
    data->setText(text());
    data->setHtml(html());
    return data;
}

}  // namespace plusitem::ui
