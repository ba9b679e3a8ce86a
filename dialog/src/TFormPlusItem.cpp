#include "plusitem/dialog/TFormPlusItem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <optional>

#include "plusitem/data/ItemHistory.h"
#include "plusitem/data/PlusItemData.h"
#include "plusitem/db/Error.h"
#include "plusitem/dialog/FormClient.h"
#include "plusitem/dialog/FormLayout.h"
#include "plusitem/dialog/ItemConflictResolver.h"
#include "plusitem/dialog/ItemGridSetup.h"
#include "plusitem/dialog/ItemHistoryLines.h"
#include "plusitem/dialog/UnsavedChanges.h"
#include "plusitem/ui/CloseButton.h"
#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/DBComboBox.h"
#include "plusitem/ui/DBLookupCombo.h"
#include "plusitem/ui/DataGrid.h"
#include "plusitem/ui/ErrorGuard.h"
#include "plusitem/ui/Fonts.h"
#include "plusitem/ui/FrameMetrics.h"
#include "plusitem/ui/GridView.h"
#include "plusitem/ui/HistoryBox.h"
#include "plusitem/ui/Look.h"
#include "plusitem/ui/LookInheritance.h"
#include "plusitem/ui/NavigatorBar.h"
#include "plusitem/ui/Placement.h"
#include "plusitem/ui/PlainPanel.h"
#include "plusitem/ui/QueuedTab.h"
#include "plusitem/ui/StatusPanel.h"

namespace plusitem::dialog {

namespace {

const QSize kClientSize(777, 456);
// How often the dialog looks whether other tills' changes are due, and how long the user must
// pause before rows come or go under the cursor.
constexpr int kLiveCheckMs = 100;
constexpr int kTypingPauseMs = 500;

// The status line after Ctrl+Z or Ctrl+Y.
QString undoText(const std::optional<data::ItemWriteHistory::Step>& step, bool redo) {
    if (!step) {
        return redo ? QStringLiteral("沒有可重做的動作") : QStringLiteral("沒有可復原的動作");
    }
    if (step->refused) {
        return QStringLiteral("請先存檔或取消尚未存檔的修改");
    }
    const QString id = ui::Cp950Text::toUnicode(step->itemId);
    if (!step->found) {
        return (redo ? QStringLiteral("無法重做：找不到 %1")
                     : QStringLiteral("無法復原：找不到 %1"))
            .arg(id);
    }
    QString kind;
    switch (step->kind) {
        case db::ChangeKind::Insert:
            kind = QStringLiteral("新增");
            break;
        case db::ChangeKind::Modify:
            kind = QStringLiteral("修改");
            break;
        case db::ChangeKind::Delete:
            kind = QStringLiteral("刪除");
            break;
    }
    return (redo ? QStringLiteral("已重做：%1 %2") : QStringLiteral("已復原：%1 %2")).arg(kind, id);
}

}  // namespace

std::unique_ptr<TFormPlusItem> TFormPlusItem::create(db::ConfigLocator locator) {
    // The connect and the load (a good part of opening: the database engine starts with the
    // first connect) run on the connection's thread while the controls are built. Not before the
    // application is made: its start-up may fork (the session bus's autolaunch), and a child that
    // holds the database file until it execs makes the embedded engine's lock of the file fail.
    const std::string layoutFile = locator.layoutFile();
    auto data = std::make_unique<data::PlusItemData>(std::move(locator));
    data->startLoading();
    std::unique_ptr<TFormPlusItem> form(new TFormPlusItem(std::move(data)));
    form->loaded();
    form->layoutFile_ = layoutFile;
    form->applyLayout(FormLayout::read(layoutFile));
    return form;
}

TFormPlusItem::TFormPlusItem(std::unique_ptr<data::PlusItemData> data)
    : data_(std::move(data)), run_([this] { closeStep(); }) {
    setObjectName("FormPlusItem");
    setWindowTitle(QStringLiteral("加減項目"));
    setFont(ui::Fonts::window());
    setShowPlacement(ShowPlacement::DesktopCentre);

    createControls();
    wait_ = std::make_unique<ui::DatabaseWait>(*this);
    wait_->setBreakOff([this] { data_->SQLConnection1.breakOff(); });
}

TFormPlusItem::~TFormPlusItem() {
    // From here on no handler of the dialog runs and nothing is reported.
    destroying_ = true;
    if (data_) {
        data_->beginDestroy();
        data_->CDS_PlusItem.setConflictResolver(nullptr);
    }
    // The controls go first, then the data components in the reverse of their creation; the
    // connection, last, disconnects. Nothing is written.
    delete client_;
    client_ = nullptr;
    data_.reset();
}

void TFormPlusItem::createControls() {
    // Made inside the frame, so that it never takes the application's font or palette, not even
    // for a moment (a host's style sheet would keep what it had then).
    client_ = new FormClient(this);
    client_->setObjectName("FormPlusItemClient");
    client_->setAutoFillBackground(true);
    QPalette pal = ui::Look::palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    ui::LookInheritance::setPalette(*client_, pal);

    bsSkinPanel1 = new ui::PlainPanel(client_);
    bsSkinPanel1->setObjectName("bsSkinPanel1");
    SpeedButton1 = new ui::CloseButton(bsSkinPanel1);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setGeometry(321, 8, 48, 25);
    bsSkinDBNavigator1 = new ui::NavigatorBar(bsSkinPanel1);
    bsSkinDBNavigator1->setObjectName("bsSkinDBNavigator1");
    bsSkinDBNavigator1->setGeometry(12, 8, 300, 24);
    bsSkinPanel4 = new ui::PlainPanel(client_);
    bsSkinPanel4->setObjectName("bsSkinPanel4");
    bsSkinPanel3 = new ui::PlainPanel(client_);
    bsSkinPanel3->setObjectName("bsSkinPanel3");
    bsSkinPanel2 = new ui::PlainPanel(client_);
    bsSkinPanel2->setObjectName("bsSkinPanel2");
    bsSkinStatusPanel1 = new ui::StatusPanel(client_);
    bsSkinStatusPanel1->setObjectName("bsSkinStatusPanel1");
    wwDBLookupCombo1 = new ui::DBLookupCombo(client_);
    wwDBLookupCombo1->setObjectName("wwDBLookupCombo1");
    wwDBLookupCombo1->hide();
    wwDBGrid1 = new ui::DataGrid(client_);
    wwDBGrid1->setObjectName("wwDBGrid1");
    wwDBComboBox1 = new ui::DBComboBox(client_);
    wwDBComboBox1->setObjectName("wwDBComboBox1");
    wwDBComboBox1->hide();

    client_->setParts(bsSkinPanel1, bsSkinPanel4, bsSkinPanel3, bsSkinPanel2, bsSkinStatusPanel1);
    client_->setGridPlace(wwDBGrid1);

    // Tab order of the window's children; the panels and the status line never take the focus.
    for (QWidget* w : {static_cast<QWidget*>(bsSkinPanel1), static_cast<QWidget*>(bsSkinPanel4),
                       static_cast<QWidget*>(bsSkinPanel3), static_cast<QWidget*>(bsSkinPanel2),
                       static_cast<QWidget*>(bsSkinStatusPanel1)}) {
        w->setFocusPolicy(Qt::NoFocus);
    }
    QWidget::setTabOrder(wwDBLookupCombo1, wwDBGrid1);
    QWidget::setTabOrder(wwDBGrid1, wwDBComboBox1);

    setClientWidget(client_);
    setClientSize(kClientSize);

    connect(SpeedButton1, &QAbstractButton::clicked, this,
            [this] { ui::guarded([this] { SpeedButton1Click(); }); });
}

void TFormPlusItem::linkComponents() {
    bsSkinDBNavigator1->setDataSource(&data_->DataSource1);
    // The grid takes its two editors over and links all three to DataSource1.
    ItemGridSetup::apply(*wwDBGrid1, *wwDBLookupCombo1, *wwDBComboBox1, *data_);
    // A write the database refuses is settled with the user in the conflict box.
    conflicts_ = std::make_unique<ItemConflictResolver>(*data_, *wwDBGrid1);
    data_->CDS_PlusItem.setConflictResolver(conflicts_.get());
    wwDBGrid1->setOnKeyPress([this](QChar& key) {
        if (!destroying_) {
            wwDBGrid1KeyPress(wwDBGrid1, key);
        }
    });
    // The find's messages on the status line; without one the mode's text comes back.
    wwDBGrid1->setOnStatusMessage([this](const QString& message) {
        if (destroying_) {
            return;
        }
        if (message.isEmpty()) {
            DataSource1StateChange(data_->DataSource1);
        } else {
            bsSkinStatusPanel1->setText(message);
        }
    });
    wwDBGrid1->setOnUndo([this](bool redo) {
        if (!destroying_) {
            wwDBGrid1Undo(redo);
        }
    });
    wwDBGrid1->setOnHistory([this] {
        if (!destroying_) {
            wwDBGrid1History();
        }
    });
    data_->DataSource1.setOnStateChange([this](db::DataSource& sender) {
        if (!destroying_) {
            DataSource1StateChange(sender);
        }
    });
    data_->DataSource1.setOnDataChange([this](db::DataSource& sender) {
        if (!destroying_) {
            DataSource1DataChange(sender);
        }
    });
    unsaved_ = std::make_unique<UnsavedChanges>(data_->CDS_PlusItem);
    // Other tills' commits: their alert (on a thread of the driver's) and the window's activation
    // only mark a check due; this timer starts it and takes its rows in, between the user's
    // operations only. Nothing of the live view runs inside a wait or a box: the timer is held
    // while the dialog waits for the database, and a check met in a nested loop stays due.
    auto* liveCheck = new QTimer(this);
    liveCheck->setInterval(kLiveCheckMs);
    connect(liveCheck, &QTimer::timeout, this, [this] { takeOthersChanges(); });
    liveCheck->start();
    // Every call to the database runs on the connection's own thread; the dialog waits for it
    // painting, and the user may break it off.
    data_->SQLConnection1.setCallWaiter(wait_.get());
    // The hourglass of the connection: the wait cursor while it connects or runs a statement;
    // meanwhile the grid shows itself as it was, and a long wait shows the waiting box.
    data_->SQLConnection1.setBusyHandler([this](bool busy) {
        if (busy) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
        if (!destroying_) {
            wwDBGrid1->holdPainting(busy);
            wait_->busyChanged(busy);
        }
    });
}

bool TFormPlusItem::betweenOperations() const {
    if (!run_.running() || wait_->waiting() ||
        QThread::currentThread()->loopLevel() != runLoopLevel_) {
        return false;
    }
    switch (data_->CDS_PlusItem.state()) {
        case db::DataSetState::Browse:
        case db::DataSetState::Edit:
        case db::DataSetState::Insert:
            return true;
        default:
            return false;  // the record set is in the middle of something (computing a window)
    }
}

void TFormPlusItem::takeOthersChanges() {
    if (destroying_ || !data_ || !betweenOperations()) {
        return;
    }
    data::ItemLiveView& live = data_->liveView();
    // Rows come, go or move only while the user pauses: a row that appeared between two keys
    // would take the keys typed after it (Down on the last row would step onto another till's
    // new item instead of adding one).
    if (live.readingEnded() &&
        std::chrono::steady_clock::now() - lastInput_ < std::chrono::milliseconds(kTypingPauseMs)) {
        return;
    }
    try {
        live.checkIfDue();
    } catch (const db::Error&) {
        // Nothing to say while the user did nothing: the next operation of the user's meets the
        // same trouble and reports it.
    }
}

void TFormPlusItem::changeEvent(QEvent* event) {
    SkinFrame::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !run_.running()) {
        return;
    }
    if (!isActiveWindow()) {
        wasInactive_ = true;
    } else if (wasInactive_) {
        // Back from another window: what others committed meanwhile, alert or not.
        wasInactive_ = false;
        data_->liveView().markDue();
    }
}

void TFormPlusItem::loaded() {
    // The controls are built; the dialog waits for the connect and the load as for any call (the
    // waiting box after a second; breaking off fails the opening), then links its controls to the
    // open data and shows the record set's state on the status line.
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        wait_->busyChanged(true);
        struct Done {
            ui::DatabaseWait& wait;
            ~Done() {
                wait.busyChanged(false);
                QApplication::restoreOverrideCursor();
            }
        } const done{*wait_};
        data_->finishLoading(wait_.get());
    }
    linkComponents();
    DataSource1StateChange(data_->DataSource1);
    DataSource1DataChange(data_->DataSource1);
    try {
        data_->liveView().listen();
    } catch (const db::Error&) {
        // A database that cannot alert (or a driver without alerts) is checked on activation.
    }
}

int TFormPlusItem::showModal() {
    // No tooltips anywhere in the dialog but the grid's indicator column and cells: they are
    // swallowed while it runs.
    qApp->installEventFilter(this);
    // The keyboard starts in the grid's current cell, where the list's keys and typing work.
    wwDBGrid1->setFocus(Qt::OtherFocusReason);
    // The modal run turns the thread's events without a loop of its own; a box's loop is one
    // level deeper.
    runLoopLevel_ = QThread::currentThread()->loopLevel();
    const int result = run_.exec(*this);
    qApp->removeEventFilter(this);
    return result;
}

bool TFormPlusItem::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        // A row not yet in the database says so in the indicator column.
        // A cell whose text does not fit shows it whole.
        if (watched != wwDBGrid1->indicatorColumn()->viewport() &&
            watched != wwDBGrid1->view()->viewport()) {
            return true;
        }
    }
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
                lastInput_ = std::chrono::steady_clock::now();
            }
            break;
        default:
            break;
    }
    return SkinFrame::eventFilter(watched, event);
}

void TFormPlusItem::closeOperation() {
    if (run_.running()) {
        run_.setResult(ui::ModalRun::Cancel);
    } else {
        hide();
    }
}

void TFormPlusItem::closeEvent(QCloseEvent* event) {
    // While the dialog runs, a close message from anywhere (the window system, a host, a test
    // tool) is the close operation: it ends the run through the close step.
    if (run_.running()) {
        event->ignore();
        requestClose();
        return;
    }
    SkinFrame::closeEvent(event);
}

void TFormPlusItem::DataSource1StateChange(db::DataSource&) {
    switch (data_->CDS_PlusItem.state()) {
        case db::DataSetState::Browse:
            bsSkinStatusPanel1->setText(QStringLiteral("資料檢視模式"));
            break;
        case db::DataSetState::Edit:
            bsSkinStatusPanel1->setText(QStringLiteral("資料異動模式"));
            break;
        case db::DataSetState::Insert:
            bsSkinStatusPanel1->setText(QStringLiteral("資料新增模式"));
            break;
        default:
            return;  // any other state leaves the text as it was
    }
}

void TFormPlusItem::DataSource1DataChange(db::DataSource&) {
    bsSkinStatusPanel1->setNote(
        data_->CDS_PlusItem.changeCount() > 0 ? QStringLiteral("尚有未存檔的修改") : QString());
}

// Enter confirms the cell and moves on as Tab does: the grid has written the pending text and
// goes on with its own handling of Enter; one Tab keystroke follows once that is done.
void TFormPlusItem::wwDBGrid1KeyPress(QObject*, QChar& key) {
    if (key == QLatin1Char('\r')) {
        ui::QueuedTab::post();
    }
}

void TFormPlusItem::wwDBGrid1Undo(bool redo) {
    data::ItemWriteHistory& history = data_->writeHistory();
    const std::optional<data::ItemWriteHistory::Step> step = redo ? history.redo() : history.undo();
    bsSkinStatusPanel1->setText(undoText(step, redo));
}

void TFormPlusItem::wwDBGrid1History() {
    db::ClientDataSet& items = data_->CDS_PlusItem;
    if (!items.active() || items.isEmpty()) {
        return;
    }
    const std::string code = data_->CDS_PlusItemITEM_ID.asString();
    const auto history = data::ItemHistory(data_->SQLConnection1, items).of(code);
    ui::HistoryBox box(ItemHistoryLines::title(ui::Cp950Text::toUnicode(code)),
                       ItemHistoryLines::columns(),
                       history ? ItemHistoryLines::of(*history) : QList<QStringList>(),
                       history ? QString() : ItemHistoryLines::noJournalText());
    box.exec();
}

void TFormPlusItem::SpeedButton1Click() {
    Close();
}

void TFormPlusItem::closeStep() {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        throw db::Abort();  // the run goes on, with nothing more to say
    }
    FormClose();
    saveLayout();
}

void TFormPlusItem::applyLayout(const FormLayout& layout) {
    wwDBGrid1->setColumnWidths(layout.columnWidths);
    if (!layout.window) {
        return;
    }
    const QRect remembered = *layout.window;
    QList<QRect> workAreas;
    QRect desktop;
    for (const QScreen* s : QGuiApplication::screens()) {
        workAreas.append(s->availableGeometry());
        desktop = desktop.united(s->geometry());
    }
    const QSize least = minimumFrameSize();
    if (remembered.width() < least.width() || remembered.height() < least.height() ||
        remembered.width() > desktop.width() || remembered.height() > desktop.height()) {
        return;  // a size no screen holds, or one the frame cannot take
    }
    resize(remembered.size());
    // A place off every screen (a screen since taken away) is centred as usual.
    if (ui::Placement::reachable(remembered, workAreas, ui::FrameMetrics::stripHeight)) {
        setShowPlacement(ShowPlacement::Keep);
        move(remembered.topLeft());
    }
}

void TFormPlusItem::saveLayout() const {
    if (layoutFile_.empty()) {
        return;
    }
    FormLayout layout;
    layout.window = normalPlace();
    layout.columnWidths = wwDBGrid1->columnWidths();
    try {
        layout.write(layoutFile_);
    } catch (const std::exception&) {
        // Not remembered (a folder that cannot be written): the next dialog opens as it would
        // have the first time. Nothing the user was told about is lost.
    }
}

void TFormPlusItem::FormCloseQuery(bool& canClose) {
    // What the user was told is kept is not dropped without a word.
    canClose = !unsaved_ || unsaved_->allowClose();
}

void TFormPlusItem::FormClose() {
    // The ITEM_ID of the current record in its present form, posted or not; empty while the
    // record set is closed or empty.
    const std::string id =
        data_->CDS_PlusItem.active() ? data_->CDS_PlusItemITEM_ID.asString() : std::string();
    if (lastItemIdSink_) {
        lastItemIdSink_(id);
    }
}

}  // namespace plusitem::dialog
