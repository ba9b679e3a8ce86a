#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QMimeData;

namespace plusitem::ui {

// Rows of the grid as a spreadsheet takes them from the clipboard: the titles first, one line per
// row, the cells separated by tabs and the lines ended by CR LF (a cell holding a tab, a line
// break or a quote is quoted, its quotes doubled); the same rows as an HTML table.
class GridCopy {
  public:
    GridCopy(QStringList titles, std::vector<QStringList> rows);

    QString text() const;
    QString html() const;
    // Both forms, for the clipboard.
    std::unique_ptr<QMimeData> mimeData() const;

  private:
    QStringList titles_;
    std::vector<QStringList> rows_;
};

}  // namespace plusitem::ui
