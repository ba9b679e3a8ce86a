#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace plusitem::ui {

// Rows of the grid as a spreadsheet takes them from the clipboard: the titles first, one line per
// row, the cells separated by tabs and the lines ended by CR LF (a cell holding a tab, a line
// break or a quote is quoted, its quotes doubled); the same rows as an HTML table in which every
// cell says what it is, so that the spreadsheet keeps a text as that text (a code such as 0012,
// 1E3 or =1+1) and takes a number as a number.
//
// Made and used on the thread that copies (the application's thread).
class GridCopy {
  public:
    // One cell: the text the grid shows, and, for a number, the value it shows.
    struct Cell {
        QString text;
        std::optional<double> number;
    };
    using Row = std::vector<Cell>;

    GridCopy(QStringList titles, std::vector<Row> rows);

    QString text() const;
    QString html() const;
    // Both forms, for the clipboard.
    std::unique_ptr<QMimeData> mimeData() const;

  private:
    QStringList titles_;
    std::vector<Row> rows_;
};

}  // namespace plusitem::ui
