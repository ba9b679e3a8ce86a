// Takes the README's picture of the conflict box: opens the dialog over the demo database, lets a
// second connection rename an item as another till would, changes the same item's remark in the
// dialog and posts it, saves a picture of the conflict box that comes up, goes back, and puts the
// other till's change back so that the demo stays as it was.
//
//   plusitem-conflict-picture FILE

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "plusitem/data/PlusItemData.h"
#include "plusitem/db/SqlConnection.h"
#include "plusitem/dialog/TFormPlusItem.h"
#include "plusitem/ui/ConflictBox.h"
#include "plusitem/ui/Cp950Text.h"
#include "plusitem/ui/ErrorGuard.h"

namespace {

using plusitem::db::Value;

void rename(const QString& name) {
    plusitem::db::SqlConnection till("OtherTill", "Tovrel");
    till.open();
    till.startTransaction();
    till.execute("update PLUS_ITEM set ITEM_NAME = ? where ITEM_ID = 'A02'",
                 {Value::text(plusitem::ui::Cp950Text::fromUnicode(name).value())});
    till.commit();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: plusitem-conflict-picture FILE\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    int status = 1;
    auto form = plusitem::dialog::TFormPlusItem::create();
    plusitem::dialog::TFormPlusItem* f = form.get();
    QTimer::singleShot(500, f, [&, f] {
        auto& data = f->data();
        data.CDS_PlusItem.First();
        data.CDS_PlusItem.Next();  // A02, 運費
        const std::string name = data.CDS_PlusItemITEM_NAME.asString();
        rename(QStringLiteral("外送運費"));
        data.CDS_PlusItem.Edit();
        data.CDS_PlusItemITEM_REMARK.setAsString(
            plusitem::ui::Cp950Text::fromUnicode(QStringLiteral("含偏遠地區")).value());
        // The box's own loop runs inside the post; the picture is taken from there.
        QTimer::singleShot(1000, f, [&] {
            if (auto* box =
                    qobject_cast<plusitem::ui::ConflictBox*>(QApplication::activeModalWidget())) {
                status = box->grab().save(file) ? 0 : 1;
                box->goBackButton()->click();
            }
        });
        plusitem::ui::guarded([&] { data.CDS_PlusItem.Post(); });
        rename(plusitem::ui::Cp950Text::toUnicode(name));
        f->Close();
    });
    form->showModal();
    if (status == 0) {
        std::printf("Picture of the conflict box: %s\n", qPrintable(file));
    }
    return status;
}
