#include "plusitem/ui/ConflictBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>

#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/Fonts.h"
#include "plusitem/ui/Look.h"
#include "plusitem/ui/LookInheritance.h"

namespace plusitem::ui {

namespace {

constexpr int Margin = 12;
constexpr int Gap = 8;
constexpr int ButtonHeight = 25;
constexpr int MinButtonWidth = 96;
constexpr int MinColumnWidth = 90;
constexpr int MaxColumnWidth = 240;
constexpr int Loaded = 0;
constexpr int Mine = 1;
constexpr int Current = 2;
constexpr int StandsOutRole = Qt::UserRole + 1;

}  // namespace

ConflictBox::ConflictBox(const Content& content, QWidget* parent) : SkinFrame(parent) {
    setWindowTitle(QStringLiteral("資料衝突"));
    setCaptionButtonsVisible(false);
    setResizable(false);
    setShowPlacement(ShowPlacement::ScreenCentre);
    setWindowModality(Qt::ApplicationModal);

    // Made inside the frame, so that it never takes the application's font or palette, not even
    // for a moment (a style sheet would keep what it had then).
    auto* client = new QWidget(this);
    client->setFont(Fonts::window());
    // The reason in the cashier's words first; the engine's own message below it, smaller, for
    // whoever supports the shop: whole and selectable, so it can be copied.
    reason_ = new QLabel(Cp950Text::toUnicode(content.reasonText), client);
    message_ = new QLabel(Cp950Text::toUnicode(content.message), client);
    for (QLabel* label : {reason_, message_}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    QFont secondary = Fonts::window();
    secondary.setPointSizeF(secondary.pointSizeF() - 1.5);
    message_->setFont(secondary);
    // Grey, between the text and the ground: secondary, yet easy to read.
    QPalette muted = Look::palette();
    const QColor text = muted.color(QPalette::WindowText);
    const QColor ground = muted.color(QPalette::Window);
    muted.setColor(QPalette::WindowText, QColor((text.red() * 3 + ground.red() * 2) / 5,
                                                (text.green() * 3 + ground.green() * 2) / 5,
                                                (text.blue() * 3 + ground.blue() * 2) / 5));
    LookInheritance::setPalette(*message_, muted);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    message_->setFocusPolicy(Qt::ClickFocus);  // Tab goes from the table to the buttons
    message_->setCursor(Qt::IBeamCursor);

    table_ = new QTableView(client);
    // The headers are Qt's own parts, which a host's style sheet gives the application's font
    // when it polishes them: they measure their titles in ours from the start.
    table_->horizontalHeader()->setFont(Fonts::window());
    table_->verticalHeader()->setFont(Fonts::window());
    model_ = new QStandardItemModel(0, 3, table_);
    table_->setModel(model_);
    table_->setAccessibleName(windowTitle());
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setTabKeyNavigation(false);  // Tab moves on to the buttons
    table_->setWordWrap(false);
    table_->setCornerButtonEnabled(false);
    table_->horizontalHeader()->setSectionsClickable(false);
    table_->verticalHeader()->setSectionsClickable(false);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->verticalHeader()->setHighlightSections(false);
    fillTable(content);

    keepMine_ = new QPushButton(QStringLiteral("保留我的"), client);
    takeDatabase_ = new QPushButton(QStringLiteral("採用資料庫的"), client);
    goBack_ = new QPushButton(QStringLiteral("返回修改"), client);
    for (QPushButton* button : {keepMine_, takeDatabase_, goBack_}) {
        button->setAccessibleName(button->text());
        // Enter never presses a button that merely has the focus: it always goes back.
        button->setAutoDefault(false);
    }
    goBack_->setDefault(true);
    keepMine_->setEnabled(content.keepMine);
    connect(keepMine_, &QPushButton::clicked, this,
            [this] { finish(db::ConflictAnswer::KeepMine); });
    connect(takeDatabase_, &QPushButton::clicked, this,
            [this] { finish(db::ConflictAnswer::TakeDatabase); });
    connect(goBack_, &QPushButton::clicked, this, [this] { finish(db::ConflictAnswer::GoBack); });
    QWidget::setTabOrder(table_, keepMine_);
    QWidget::setTabOrder(keepMine_, takeDatabase_);
    QWidget::setTabOrder(takeDatabase_, goBack_);

    setClientWidget(client);
    // The sizes follow the texts' fonts: ours, also where a host's style sheet polished a child
    // with another.
    LookInheritance::reapply(*this);
    layOut();
    goBack_->setFocus();
}

ConflictBox::~ConflictBox() = default;

void ConflictBox::fillTable(const Content& content) {
    model_->setHorizontalHeaderLabels(
        {QStringLiteral("載入時"), QStringLiteral("您的修改"), QStringLiteral("目前資料庫")});
    const bool hasLoaded = content.kind != db::ChangeKind::Insert;
    const bool hasMine = content.kind != db::ChangeKind::Delete;
    QFont bold = Fonts::window();
    bold.setBold(true);
    const QBrush marked(QColor(255, 236, 150));
    for (const db::ConflictLine& line : content.lines) {
        const QString texts[3] = {Cp950Text::toUnicode(line.loaded),
                                  Cp950Text::toUnicode(line.mine),
                                  Cp950Text::toUnicode(line.current)};
        // Ours and theirs stand out where they differ from the row as loaded; for a new row,
        // where ours and the row holding its key differ.
        bool out[3] = {false, false, false};
        if (hasLoaded) {
            out[Mine] = hasMine && texts[Mine] != texts[Loaded];
            out[Current] = !content.gone && texts[Current] != texts[Loaded];
        } else if (!content.gone) {
            out[Mine] = out[Current] = texts[Mine] != texts[Current];
        }
        QList<QStandardItem*> items;
        for (int c = 0; c < 3; ++c) {
            auto* item = new QStandardItem(texts[c]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setData(out[c], StandsOutRole);
            if (out[c]) {
                item->setFont(bold);
                item->setBackground(marked);
            }
            items.append(item);
        }
        model_->appendRow(items);
        model_->setVerticalHeaderItem(model_->rowCount() - 1,
                                      new QStandardItem(Cp950Text::toUnicode(line.label)));
    }
    // A row that is gone says so once, down the whole column; a new row's key held by no row
    // leaves it empty.
    if (content.gone && hasLoaded && model_->rowCount() > 0) {
        model_->item(0, Current)->setText(Cp950Text::toUnicode(content.goneText));
        model_->item(0, Current)->setTextAlignment(Qt::AlignCenter);
        table_->setSpan(0, Current, model_->rowCount(), 1);
    }
}

bool ConflictBox::standsOut(int line, int column) const {
    const QStandardItem* item = model_->item(line, column);
    return item != nullptr && item->data(StandsOutRole).toBool();
}

void ConflictBox::layOut() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const QMargins frame = frameMargins();
    const int maxInner = workArea.width() - frame.left() - frame.right();

    // Columns as wide as their texts, within bounds; every line shown without scrolling.
    const QFontMetrics metrics(table_->font());
    for (int c = 0; c < 3; ++c) {
        int width = metrics.horizontalAdvance(model_->horizontalHeaderItem(c)->text());
        for (int r = 0; r < model_->rowCount(); ++r) {
            const QStandardItem* item = model_->item(r, c);
            width = std::max(width, QFontMetrics(item->font()).horizontalAdvance(item->text()));
        }
        table_->setColumnWidth(c, std::clamp(width + 16, MinColumnWidth, MaxColumnWidth));
    }
    table_->resizeRowsToContents();
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const int tableFrame = 2 * table_->frameWidth();
    int tableWidth = table_->verticalHeader()->sizeHint().width() + tableFrame;
    for (int c = 0; c < 3; ++c) {
        tableWidth += table_->columnWidth(c);
    }
    int tableHeight = table_->horizontalHeader()->sizeHint().height() + tableFrame;
    for (int r = 0; r < model_->rowCount(); ++r) {
        tableHeight += table_->rowHeight(r);
    }

    int buttonWidth = MinButtonWidth;
    for (QPushButton* button : {keepMine_, takeDatabase_, goBack_}) {
        buttonWidth =
            std::max(buttonWidth, button->fontMetrics().horizontalAdvance(button->text()) + 24);
    }
    const int buttonsWidth = 3 * buttonWidth + 2 * Gap;
    const int innerWidth =
        std::min(std::max(tableWidth, buttonsWidth) + 2 * Margin, std::max(maxInner, 200));
    const int contentWidth = innerWidth - 2 * Margin;
    if (tableWidth != contentWidth) {
        // The last column takes up the difference: wider buttons, or a narrow screen.
        table_->horizontalHeader()->setStretchLastSection(true);
        tableWidth = contentWidth;
    }

    int y = Margin;
    for (QLabel* label : {reason_, message_}) {
        const int height = label->text().isEmpty()
                               ? 0
                               : label->fontMetrics()
                                     .boundingRect(QRect(0, 0, contentWidth, 0),
                                                   Qt::AlignLeft | Qt::TextWordWrap, label->text())
                                     .height();
        label->setGeometry(Margin, y, contentWidth, height);
        y += height + (height > 0 ? Gap / 2 : 0);
    }
    y += Gap;
    table_->setGeometry(Margin, y, tableWidth, tableHeight);
    y += tableHeight + Margin;
    int x = innerWidth - Margin - buttonsWidth;
    for (QPushButton* button : {keepMine_, takeDatabase_, goBack_}) {
        button->setGeometry(x, y, buttonWidth, ButtonHeight);
        x += buttonWidth + Gap;
    }
    setClientSize(QSize(innerWidth, y + ButtonHeight + Margin));
}

db::ConflictAnswer ConflictBox::exec() {
    answer_ = db::ConflictAnswer::GoBack;
    // The window that was active gets the activation back afterwards, and with it its focus.
    QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    QEventLoop loop;
    loop_ = &loop;
    show();
    raise();
    activateWindow();
    goBack_->setFocus();
    loop.exec(QEventLoop::DialogExec);
    if (previouslyActive) {
        previouslyActive->activateWindow();
    }
    return answer_;
}

db::ConflictAnswer ConflictBox::ask(const Content& content) {
    ConflictBox box(content);
    return box.exec();
}

void ConflictBox::finish(db::ConflictAnswer answer) {
    answer_ = answer;
    hide();
    if (loop_) {
        loop_->quit();
    }
}

void ConflictBox::hideEvent(QHideEvent* event) {
    SkinFrame::hideEvent(event);
    // However our own code hid the box (an answer, or close() from a program), its run ends; with
    // no answer given it ends as closing the box does.
    if (!event->spontaneous() && loop_) {
        loop_->quit();
    }
}

void ConflictBox::closeOperation() {
    finish(db::ConflictAnswer::GoBack);
}

void ConflictBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            finish(db::ConflictAnswer::GoBack);
            return;
        }
    }
    SkinFrame::keyPressEvent(event);
}

}  // namespace plusitem::ui
