// The client record set's states, notifications, position flags and window of buffered records,
// over a real table.

#include <gtest/gtest.h>

#include "RecordSetFixture.h"
#include "plusitem/db/Error.h"

using plusitem::db::ClientDataSet;
using plusitem::db::DataLink;
using plusitem::db::DataSetState;
using plusitem::db::DataSource;
using plusitem::db::Error;
using plusitem::db::Field;
using plusitem::db::FieldDef;
using plusitem::db::FieldKind;
using plusitem::db::FieldType;
using plusitem::test::RecordSet;

namespace {

const char* const Schema =
    "CREATE TABLE T_ROWS (K VARCHAR(10), N VARCHAR(20), X DOUBLE PRECISION);\n"
    "CREATE UNIQUE INDEX T_ROWS_K ON T_ROWS (K);\n";

std::vector<std::string> rowsNamed(int count) {
    std::vector<std::string> rows;
    for (int i = 1; i <= count; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "K%02d", i);
        rows.push_back(std::string("insert into T_ROWS (K, N) values ('") + key + "', 'n')");
    }
    return rows;
}

const char* stateName(DataSetState s) {
    switch (s) {
        case DataSetState::Inactive:
            return "inactive";
        case DataSetState::Browse:
            return "browse";
        case DataSetState::Edit:
            return "edit";
        case DataSetState::Insert:
            return "insert";
        case DataSetState::CalcFields:
            // Any value outside the five listed states falls through the switch and is logged as
            // "?".
            return "calc";
    }
    return "?";
}

// Writes every notification a control receives into a shared log.
class Recorder : public DataLink {
  public:
    // Only a reference to the log is kept, so the vector must outlive the recorder; in Observed
    // the log member is declared before the recorder and is therefore built first.
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    void activeChanged() override { log_.push_back(active() ? "active:1" : "active:0"); }
    void editingChanged() override { log_.push_back(editing() ? "editing:1" : "editing:0"); }
    void stateChanged() override { log_.push_back(std::string("state:") + stateName(state())); }
    void dataSetChanged() override { log_.push_back("changed"); }
    void dataSetScrolled(int d) override { log_.push_back("scrolled:" + std::to_string(d)); }
    // A null field stands for the whole record and is logged as "*"; otherwise the field's own
    // name is logged.
    void recordChanged(Field* f) override {
        log_.push_back("record:" + (f ? f->fieldName() : std::string("*")));
    }
    void updateData() override { log_.push_back("updateData"); }
    void finishEditing() override { log_.push_back("finish"); }
    // Returning true reports the field as focused; the required-field test expects exactly one
    // "focus:K" entry.
    bool focusField(Field& f) override {
        log_.push_back("focus:" + f.fieldName());
        return true;
    }

  private:
    std::vector<std::string>& log_;
};

// T_ROWS with fields K (required), N, X and a calculated C, every handler and a recorder.
struct Observed {
    // Fields are added before anything opens the record set, and the recorder is attached last, so
    // building the fixture logs nothing and the first take() after open() sees only the open's
    // entries.
    explicit Observed(const std::string& name, int rows)
        : rs(name, Schema, rowsNamed(rows), "select * from T_ROWS order by K"), recorder(log) {
        auto& cds = rs.cds;
        k = &cds.addField(FieldDef{"K", FieldKind::Data, FieldType::String, 10, true, "", 10});
        n = &cds.addField(FieldDef{"N", FieldKind::Data, FieldType::String, 20, false, "", 20});
        cds.addField(FieldDef{"X", FieldKind::Data, FieldType::Float, 0, false, "", 10});
        c = &cds.addField(
            FieldDef{"C", FieldKind::Calculated, FieldType::String, 20, false, "", 20});
        // The state suffix tells a computation made while a record is read (state CalcFields, no
        // suffix) from one made because a field was written, e.g. "calc:K01@edit"; C then becomes
        // "c" plus the key, so K08 gives "cK08".
        cds.setOnCalcFields([this](ClientDataSet& ds) {
            log.push_back("calc:" + k->asString() +
                          (ds.state() == DataSetState::CalcFields
                               ? ""
                               : "@" + std::string(stateName(ds.state()))));
            c->setAsString("c" + k->asString());
        });
        cds.setOnNewRecord([this](ClientDataSet&) { log.push_back("newRecord"); });
        cds.setAfterPost([this](ClientDataSet&) { log.push_back("afterPost"); });
        cds.setAfterDelete([this](ClientDataSet&) { log.push_back("afterDelete"); });
        // The data source's handler logs "handler:" entries, so each expectation can check that it
        // runs after the controls' "state:" notification.
        rs.source.setOnStateChange([this](DataSource& s) {
            log.push_back(std::string("handler:") + stateName(s.state()));
        });
        recorder.setDataSource(&rs.source);
    }
    // The log is returned and then cleared, so each expectation sees only what happened since the
    // previous take().
    std::vector<std::string> take() {
        auto out = log;
        log.clear();
        return out;
    }

    RecordSet rs;
    std::vector<std::string> log;
    Recorder recorder;
    Field* k = nullptr;
    Field* n = nullptr;
    Field* c = nullptr;
};

using Log = std::vector<std::string>;

}  // namespace

TEST(ClientDataSet, TransitionsReportControlsFirstThenTheHandler) {
    Observed o("transitions", 3);
    auto& cds = o.rs.cds;
    cds.open();
    // The first record is computed before the controls hear that the set became active.
    EXPECT_EQ(o.take(), (Log{"calc:K01", "active:1", "state:browse", "handler:browse"}));

    cds.Edit();
    EXPECT_EQ(o.take(), (Log{"calc:K01", "editing:1", "state:edit", "handler:edit", "record:*"}));
    o.n->setAsString("changed");
    // Writing N recomputes C in edit state, and C's change is reported before the change of N
    // itself.
    EXPECT_EQ(o.take(), (Log{"calc:K01@edit", "record:C", "record:N"}));
    cds.Post();
    // Controls are asked to push their data and finish editing before the state leaves edit; the
    // record is computed again after the browse state, and after-post comes last.
    EXPECT_EQ(o.take(), (Log{"updateData", "finish", "editing:0", "state:browse", "handler:browse",
                             "calc:K01", "changed", "afterPost"}));

    cds.Insert();
    EXPECT_EQ(o.take(),
              (Log{"editing:1", "state:insert", "handler:insert", "newRecord", "changed"}));
    // The new record has not been computed yet, so C is still empty.
    EXPECT_EQ(o.c->asString(), "");
    cds.Cancel();
    EXPECT_EQ(o.take(), (Log{"finish", "editing:0", "state:browse", "handler:browse", "calc:K01",
                             "changed"}));

    // Cancel went back to K01; moving on computes K02 and reports a scroll of one record.
    cds.Next();
    EXPECT_EQ(o.take(), (Log{"calc:K02", "scrolled:1"}));
    cds.Delete();  // in browse: no change of state
    // Deleting K02 makes K03 current, and only K03 is computed.
    EXPECT_EQ(o.take(), (Log{"finish", "calc:K03", "changed", "afterDelete"}));

    cds.Edit();
    o.take();
    cds.Delete();  // in edit: back to browse, reported
    // K03 was the last row, so deleting it leaves K01 current and recomputed.
    EXPECT_EQ(o.take(), (Log{"finish", "editing:0", "state:browse", "handler:browse", "calc:K01",
                             "changed", "afterDelete"}));

    cds.close();
    // Closing computes nothing, and active:0 comes before the state change.
    EXPECT_EQ(o.take(), (Log{"active:0", "state:inactive", "handler:inactive"}));
}

TEST(ClientDataSet, RequiredCheckAsksControlsToFocusTheField) {
    Observed o("focus", 1);
    auto& cds = o.rs.cds;
    cds.open();
    cds.Insert();
    o.n->setAsString("x");
    o.take();
    try {
        cds.Post();
        FAIL() << "posted";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Field 'K' must have a value");
    }
    // The failed check reports no state change; controls only finish and are asked to focus K, and
    // the set stays in insert with N still "x".
    EXPECT_EQ(o.take(), (Log{"updateData", "finish", "focus:K"}));
    EXPECT_EQ(cds.state(), DataSetState::Insert);
    EXPECT_EQ(o.n->asString(), "x");
}

TEST(ClientDataSet, NothingIsReportedWhileBeingDestroyed) {
    Observed o("destroying", 2);
    o.rs.cds.open();
    o.rs.cds.Edit();
    o.take();
    o.rs.cds.setDestroying();
    o.rs.cds.close();
    // After setDestroying, closing in edit sends no notification and leaves no logged change.
    EXPECT_TRUE(o.take().empty());
    EXPECT_EQ(o.rs.cds.changeCount(), 0);
}

TEST(ClientDataSet, AutomaticEditThroughTheDataSource) {
    Observed o("autoedit", 1);
    o.rs.cds.open();
    o.rs.source.setAutoEdit(false);
    // The recorder's edit() reports whether the set entered edit; with auto-edit off it stays in
    // browse.
    EXPECT_FALSE(o.recorder.edit());
    EXPECT_EQ(o.rs.cds.state(), DataSetState::Browse);
    o.rs.source.setAutoEdit(true);
    EXPECT_TRUE(o.recorder.edit());
    EXPECT_EQ(o.rs.cds.state(), DataSetState::Edit);
}

TEST(ClientDataSet, WritingAFieldInBrowseFails) {
    Observed o("browsewrite", 1);
    o.rs.cds.open();
    try {
        o.n->setAsString("x");
        FAIL() << "written";
    } catch (const Error& e) {
        // The message carries the record set's name "CDS_Rows" from the fixture; Post in browse
        // throws the same message.
        EXPECT_STREQ(e.what(), "CDS_Rows: Dataset not in edit or insert mode");
    }
    try {
        o.rs.cds.Post();
        FAIL() << "posted";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "CDS_Rows: Dataset not in edit or insert mode");
    }
}

TEST(ClientDataSet, MoveThatCannotMoveReportsOnlyAChangedFlag) {
    Observed o("stuck", 2);
    auto& cds = o.rs.cds;
    cds.open();
    cds.Next();
    o.take();
    // Two rows: the first Next reached K02, so this one cannot move but sets eof, which is
    // reported as a scroll of zero.
    cds.Next();  // at the end now: the controls must hear of it
    EXPECT_EQ(o.take(), (Log{"scrolled:0"}));
    EXPECT_TRUE(cds.eof());
    cds.Next();  // nothing changed
    EXPECT_TRUE(o.take().empty());
}

// Each case opens a set of the given size and plays the moves one letter at a time; a letter
// outside the listed six moves nothing but still adds a flag pair.
struct FlagCase {
    const char* name;
    int rows;
    const char* moves;  // f first, l last, n next, p prior, + moveBy(5), - moveBy(-5)
    const char* flags;  // bof/eof after each move, "10" = at the start only
};

class PositionFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(PositionFlags, FollowMovesThatMoveOrCannot) {
    const FlagCase& c = GetParam();
    Observed o("flags", c.rows);
    auto& cds = o.rs.cds;
    cds.open();
    // The flag pair right after open() comes first, so flags holds one pair more than there are
    // moves.
    std::string flags = std::string(cds.bof() ? "1" : "0") + (cds.eof() ? "1" : "0");
    for (const char* m = c.moves; *m; ++m) {
        switch (*m) {
            case 'f':
                cds.First();
                break;
            case 'l':
                cds.Last();
                break;
            case 'n':
                cds.Next();
                break;
            case 'p':
                cds.Prior();
                break;
            case '+':
                cds.moveBy(5);
                break;
            case '-':
                cds.moveBy(-5);
                break;
        }
        flags += std::string(" ") + (cds.bof() ? "1" : "0") + (cds.eof() ? "1" : "0");
    }
    EXPECT_EQ(flags, c.flags);
}

// In threeRows the third n cannot move and gives 01, Last gives 01 too, and p after First gives
// 10; in farMoves, moving by 5 over three rows stops at the ends with eof, then bof.
INSTANTIATE_TEST_SUITE_P(Moves, PositionFlags,
                         ::testing::Values(FlagCase{"empty", 0, "npfl", "11 11 11 11 11"},
                                           FlagCase{"oneRow", 1, "nfpl", "10 11 11 11 11"},
                                           FlagCase{"threeRows", 3, "nnnplfp",
                                                    "10 00 00 01 00 01 10 10"},
                                           FlagCase{"farMoves", 3, "+-", "10 01 10"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClientDataSet, WindowComputesOnlyTheRecordsReadIntoIt) {
    Observed o("window", 10);
    auto& cds = o.rs.cds;
    o.recorder.setBufferCount(4);
    // The buffer count is set before open, so opening reads and computes four records, K01 to K04.
    cds.open();
    EXPECT_EQ(o.take(), (Log{"calc:K01", "calc:K02", "calc:K03", "calc:K04", "active:1",
                             "state:browse", "handler:browse"}));
    EXPECT_EQ(cds.windowCount(), 4);
    cds.moveBy(3);
    // Moving within the window reads nothing and reports a scroll of zero.
    EXPECT_EQ(o.take(), (Log{"scrolled:0"}));
    EXPECT_EQ(cds.activeWindowIndex(), 3);
    cds.Next();
    // Next reads K05 and slides the window by one, to K02 to K05.
    EXPECT_EQ(o.take(), (Log{"calc:K05", "scrolled:1"}));
    cds.moveBy(3);
    EXPECT_EQ(o.take(), (Log{"calc:K06", "calc:K07", "calc:K08", "scrolled:3"}));
    EXPECT_EQ(o.c->asString(), "cK08");
    // textAt takes a record index, so 4 is K05, still in the window K05 to K08; index 0 is K01,
    // whose data is kept but whose calculated text is not.
    EXPECT_EQ(o.c->textAt(4), "cK05");  // still in the window
    EXPECT_EQ(o.c->textAt(0), "");      // outside: not computed
    EXPECT_EQ(o.k->textAt(0), "K01");
    cds.moveBy(-7);
    // From K08 back seven rows is K01, so the window jumps to K01 to K04, computing all four, and
    // reports -4.
    EXPECT_EQ(o.take(), (Log{"calc:K01", "calc:K02", "calc:K03", "calc:K04", "scrolled:-4"}));
    cds.Last();
    EXPECT_EQ(o.take(), (Log{"calc:K07", "calc:K08", "calc:K09", "calc:K10", "changed"}));
    o.recorder.setBufferCount(6);
    // Growing the window to six at the end extends it backwards, reading only K05 and K06, so it
    // now starts at index 4.
    EXPECT_EQ(o.take(), (Log{"calc:K05", "calc:K06", "changed"}));
    EXPECT_EQ(cds.windowFirst(), 4);

    // An insert shifts the records after it; nothing is read. Its post re-reads the window.
    cds.Insert();
    EXPECT_EQ(o.take(),
              (Log{"editing:1", "state:insert", "handler:insert", "newRecord", "changed"}));
    // The insert goes before K10, taking its index 9; K09 at index 8 keeps its text without being
    // read again.
    EXPECT_EQ(cds.recordIndex(), 9);
    EXPECT_EQ(o.c->textAt(8), "cK09");
    o.k->setAsString("K095");
    EXPECT_EQ(o.take(), (Log{"calc:K095@insert", "record:C", "record:K"}));
    cds.Post();
    // Posting reads the window again as the six rows ending at the new row: K05 to K09, then K095;
    // K10 sorts after it and falls out.
    EXPECT_EQ(o.take(), (Log{"updateData", "finish", "editing:0", "state:browse", "handler:browse",
                             "calc:K05", "calc:K06", "calc:K07", "calc:K08", "calc:K09",
                             "calc:K095", "changed", "afterPost"}));
}
