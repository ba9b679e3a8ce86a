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

void addHtmlRow(QString& out, const QStringList& cells, const char* tag) {
    out += QStringLiteral("<tr>");
    for (const QString& cell : cells) {
        QString escaped = cell.toHtmlEscaped();
        escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        out += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), escaped);
    }
    out += QStringLiteral("</tr>\r\n");
}

}  // namespace

GridCopy::GridCopy(QStringList titles, std::vector<QStringList> rows)
    : titles_(std::move(titles)), rows_(std::move(rows)) {}

QString GridCopy::text() const {
    QString out;
    addTextLine(out, titles_);
    for (const QStringList& row : rows_) {
        addTextLine(out, row);
    }
    return out;
}

QString GridCopy::html() const {
    // Cells as text: a spreadsheet must not read a code like 0012 or 1E3 as a number.
    QString out = QStringLiteral(
        "<html><head><meta charset=\"utf-8\">"
        "<style>td,th{mso-number-format:\"\\@\";}</style></head><body>\r\n<table>\r\n");
    addHtmlRow(out, titles_, "th");
    for (const QStringList& row : rows_) {
        addHtmlRow(out, row, "td");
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
