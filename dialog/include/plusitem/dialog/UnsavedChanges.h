#pragma once

namespace plusitem::db {
class ClientDataSet;
}

namespace plusitem::dialog {

// What the dialog holds that the database has not taken, asked about before the dialog closes:
// changes left in the item record set's change log (a refused write the user went back on, a
// time-out, a break-off) and an edit that holds changes. The question
// "尚有未存檔的修改，要存檔嗎？" offers "存檔" (written with the usual boxes; the dialog may close
// only when nothing is left), "不存檔" (dropped, as the dialog's teardown drops them) and "取消"
// (the default, also Esc and closing the box: the dialog stays open, everything kept). Owned by the
// dialog, on its thread.
class UnsavedChanges {
  public:
    enum class Answer { Save, Discard, Cancel };

    explicit UnsavedChanges(db::ClientDataSet& items) : items_(items) {}

    // Whether the dialog may close now; asks when something is not yet written. Raises what
    // writing raises (the dialog then stays open), Abort when the user went back to a change.
    bool allowClose();

    // The question itself.
    static Answer ask();

  private:
    db::ClientDataSet& items_;
};

}  // namespace plusitem::dialog
