/*
 * Shows a modal, read-only table of lines, with an optional plain-text note above it, and blocks
 * in exec() until it is dismissed. The constructor fills the table and calls layOut(), which sizes
 * the columns, the note and the table from their content and the primary screen's work area, then
 * sets the frame's client size. exec() runs a local event loop stored in loop_. finish(),
 * closeOperation(), Escape/Return/Enter and any hide not started by the window system all quit
 * that loop. Afterwards the window that was active before is activated again.
 */
#include "plusitem/ui/HistoryBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <algorithm>

#include "plusitem/ui/Fonts.h"
#include "plusitem/ui/LookInheritance.h"

namespace plusitem::ui {

namespace {

constexpr int Margin = 12;
constexpr int Gap = 8;
constexpr int MaxColumnWidth = 480;
// Also the content width when the table is hidden, so a note-only box wraps its text at 480
// pixels.
constexpr int MinTableWidth = 480;
constexpr int MaxVisibleLines = 20;

}  // namespace

HistoryBox::HistoryBox(const QString& title, const QStringList& columns,
                       const QList<QStringList>& lines, const QString& note, QWidget* parent)
    : SkinFrame(parent) {
    setWindowTitle(title);
    setCaptionButtonsVisible(false);
    setResizable(false);
    setShowPlacement(ShowPlacement::ScreenCentre);
    setWindowModality(Qt::ApplicationModal);

    // Made inside the frame, so that it never takes the application's font or palette.
    auto* client = new QWidget(this);
    client->setFont(Fonts::window());
    note_ = new QLabel(note, client);
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    note_->setVisible(!note.isEmpty());

    // One row per line and one column per heading: cells past the last heading are dropped, and a
    // short line leaves its last cells empty.
    table_ =
        new QTableWidget(static_cast<int>(lines.size()), static_cast<int>(columns.size()), client);
    table_->horizontalHeader()->setFont(Fonts::window());
    table_->verticalHeader()->setFont(Fonts::window());
    table_->setHorizontalHeaderLabels(columns);
    table_->verticalHeader()->hide();
    table_->setAccessibleName(title);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->setCornerButtonEnabled(false);
    table_->horizontalHeader()->setSectionsClickable(false);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < lines.size(); ++r) {
        for (int c = 0; c < columns.size() && c < lines[r].size(); ++c) {
            auto* item = new QTableWidgetItem(lines[r][c]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setToolTip(lines[r][c]);
            table_->setItem(r, c, item);
        }
    }
    // Only a note (no journal kept): no empty table under it.
    table_->setVisible(!lines.isEmpty() || note.isEmpty());

    setClientWidget(client);
    LookInheritance::reapply(*this);
    layOut();
    // Selects the first row after layout so the box opens with a current row, which exec() then
    // focuses.
    if (table_->rowCount() > 0) {
        table_->setCurrentCell(0, 0);
    }
}

HistoryBox::~HistoryBox() = default;

void HistoryBox::layOut() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen an 800x600 work area is assumed.
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const QMargins frame = frameMargins();
    // Widest content that fits: the work area less the frame and both margins, but never under 200
    // pixels.
    const int maxContent =
        std::max(workArea.width() - frame.left() - frame.right() - 2 * Margin, 200);

    int contentWidth = MinTableWidth;
    int tableHeight = 0;
    if (table_->isVisibleTo(this)) {
        table_->resizeColumnsToContents();
        table_->resizeRowsToContents();
        int width = 2 * table_->frameWidth() + 4;
        for (int c = 0; c < table_->columnCount(); ++c) {
            // Each column gets 8 pixels of padding and is capped at MaxColumnWidth: a 500-pixel
            // column becomes 480, a 100-pixel one 108.
            table_->setColumnWidth(c, std::min(table_->columnWidth(c) + 8, MaxColumnWidth));
            width += table_->columnWidth(c);
        }
        contentWidth = std::clamp(width, MinTableWidth, maxContent);
        tableHeight = table_->horizontalHeader()->sizeHint().height() + 2 * table_->frameWidth();
        const int rowHeight = table_->rowCount() > 0
                                  ? table_->rowHeight(0)
                                  : table_->verticalHeader()->defaultSectionSize();
        // Room for between 3 and 20 rows: one line still reserves three row heights, and 50 lines
        // show 20 and scroll.
        tableHeight += rowHeight * std::clamp(table_->rowCount(), 3, MaxVisibleLines);
        // Columns wider than the clamped width will scroll sideways, so room for the horizontal
        // scroll bar is added.
        if (width > contentWidth) {
            tableHeight += table_->horizontalScrollBar()->sizeHint().height();
        }
    }
    int y = Margin;
    if (note_->isVisibleTo(this)) {
        // The note's height is its text word-wrapped at the chosen content width, so the note and
        // the table share one width.
        const int height = note_->fontMetrics()
                               .boundingRect(QRect(0, 0, contentWidth, 0),
                                             Qt::AlignLeft | Qt::TextWordWrap, note_->text())
                               .height();
        note_->setGeometry(Margin, y, contentWidth, height);
        y += height + Gap;
    }
    if (table_->isVisibleTo(this)) {
        table_->setGeometry(Margin, y, contentWidth, tableHeight);
        y += tableHeight + Gap;
    }
    // y ends with a Gap after the last shown widget, and the bottom margin replaces it: a 40-pixel
    // note alone gives y = 12 + 40 + 8 = 60 and a client height of 60 - 8 + 12 = 64.
    setClientSize(QSize(contentWidth + 2 * Margin, y - Gap + Margin));
}

void HistoryBox::exec() {
    // Guarded pointer: if that window is destroyed while the box is open, it becomes null and is
    // skipped afterwards.
    QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    QEventLoop loop;
    loop_ = &loop;
    show();
    raise();
    activateWindow();
    if (table_->isVisible()) {
        table_->setFocus();
    }
    // Blocks here until finish() or a program-made hide quits loop_.
    loop.exec(QEventLoop::DialogExec);
    if (previouslyActive) {
        previouslyActive->activateWindow();
    }
}

void HistoryBox::finish() {
    hide();
    if (loop_) {
        loop_->quit();
    }
}

void HistoryBox::hideEvent(QHideEvent* event) {
    SkinFrame::hideEvent(event);
    // Only a hide made by the program ends the wait; a hide coming from the window system leaves
    // the loop running.
    if (!event->spontaneous() && loop_) {
        loop_->quit();
    }
}

// The frame's own close action ends the wait the same way as the keys.
void HistoryBox::closeOperation() {
    finish();
}

void HistoryBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Keypad Enter carries the keypad modifier, so both forms of Enter end the wait; any other
    // modifier passes the key on.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            finish();
            return;
        }
    }
    SkinFrame::keyPressEvent(event);
}

}  // namespace plusitem::ui
