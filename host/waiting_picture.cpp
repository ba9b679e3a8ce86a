// Takes the README's picture of the waiting box: opens the dialog over the demo database, lets a
// second connection hold an item as another till in the middle of its own change would, changes
// the same item in the dialog and posts it, saves a picture of the dialog with the waiting box
// over it once the box has counted two seconds, breaks the wait off, and lets the other till roll
// its change back, so that the demo stays as it was.
//
//   plusitem-waiting-picture FILE

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "plusitem/data/PlusItemData.h"
#include "plusitem/db/SqlConnection.h"
#include "plusitem/dialog/TFormPlusItem.h"
#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/ErrorGuard.h"
#include "plusitem/ui/WaitingBox.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: plusitem-waiting-picture FILE\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    int status = 1;
    auto form = plusitem::dialog::TFormPlusItem::create();
    plusitem::dialog::TFormPlusItem* f = form.get();
    QTimer::singleShot(500, f, [&, f] {
        auto& data = f->data();
        data.CDS_PlusItem.First();
        data.CDS_PlusItem.Next();  // A02
        plusitem::db::SqlConnection till("OtherTill", "Tovrel");
        till.open();
        till.startTransaction();
        till.execute("update PLUS_ITEM set ITEM_REMARK = ITEM_REMARK where ITEM_ID = 'A02'", {});
        data.CDS_PlusItem.Edit();
        data.CDS_PlusItemITEM_REMARK.setAsString(
            plusitem::ui::Cp950Text::fromUnicode(QStringLiteral("含偏遠地區")).value());
        // The post waits for the other till's row; the picture is taken from that wait.
        QTimer picture;
        picture.setInterval(100);
        bool counted = false;
        QObject::connect(&picture, &QTimer::timeout, [&] {
            auto* box = qobject_cast<plusitem::ui::WaitingBox*>(QApplication::activeModalWidget());
            if (box != nullptr && box->isVisible() && box->secondsShown() >= 2 && !counted) {
                counted = true;  // taken at the next turn, once the new count is painted
            } else if (box != nullptr && box->isVisible() && counted) {
                const QRect area = f->frameGeometry().united(box->frameGeometry());
                status = f->screen()
                                 ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                 .save(file)
                             ? 0
                             : 1;
                box->okButton()->click();
            } else if (box == nullptr && QApplication::activeModalWidget() != f &&
                       QApplication::activeModalWidget() != nullptr) {
                QApplication::activeModalWidget()->close();  // the break-off's message
            }
        });
        picture.start();
        plusitem::ui::guarded([&] { data.CDS_PlusItem.Post(); });
        picture.stop();
        till.rollback();
        f->Close();
    });
    form->showModal();
    if (status == 0) {
        std::printf("Picture of the waiting box: %s\n", qPrintable(file));
    }
    return status;
}
