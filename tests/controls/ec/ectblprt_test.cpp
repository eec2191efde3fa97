/*
 * Exercises the row store, the column list, the colour set and the pen set on their own, without a
 * grid or a window. Each is changed through its setters while a handler on its change event
 * records or counts what it reports. The tests then read the state back and check the
 * notifications, for rows and columns down to their order and arguments, so a silent no-op and a
 * reported change are told apart.
 */
#include "controls/ec/ectblprt.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using Note = std::tuple<int, int, TEcTblActions>;

// The handler captures this, so a probe has to stay where it was built. Notes arrive in the order
// the store sends them.
struct RowsProbe {
  TEcTableRows rows;
  std::vector<Note> notes;
  RowsProbe() {
    rows.OnRowsChanged = [this](TObject*, int a, int b, TEcTblActions x) { notes.push_back({a, b, x}); };
  }
};

TEST(EcTableRows, RecordsExistOnlyForHiddenOrOwnHeightRows) {
  RowsProbe p;
  auto& r = p.rows;
  r.SetRowHidden(1, true);
  EXPECT_TRUE(r.GetRowIsSpecial(1));
  r.SetRowHidden(1, false);
  EXPECT_FALSE(r.GetRowIsSpecial(1));

  r.SetRowHeight(2, 44);
  EXPECT_EQ(r.GetRowHeight(2), 44);
  r.SetRowHeight(2, 0);  // back to the default: the record goes
  EXPECT_FALSE(r.GetRowIsSpecial(2));
  r.SetRowHeight(2, 44);
  r.SetRowHidden(2, true);
  r.SetRowHeight(2, 0);  // still hidden: kept with the default height
  EXPECT_TRUE(r.GetRowIsSpecial(2));
  EXPECT_EQ(r.GetRowHeight(2), 30);

  // A negative height falls back to the default of 30, so only the hidden flag keeps this record
  // alive.
  r.SetRow(3, MakeRowStyle(-5, true));
  EXPECT_TRUE(r.GetRowHidden(3));
  EXPECT_EQ(r.GetRowHeight(3), 30);
  // 30 equals the default and the row is now visible, so nothing is left to record. The one record
  // counted below is row 2, still hidden.
  r.SetRow(3, MakeRowStyle(30, false));
  EXPECT_FALSE(r.GetRowIsSpecial(3));
  EXPECT_EQ(r.RecordCount(), 1);

  p.notes.clear();
  r.SetRowHidden(2, true);  // unchanged: no notification
  EXPECT_TRUE(p.notes.empty());
}

TEST(EcTableRows, InsertDeleteAndLimitNotify) {
  RowsProbe p;
  auto& r = p.rows;
  r.SetLimit(2);
  r.SetRowHidden(1, true);
  p.notes.clear();
  r.Delete(1);  // the only hidden row of a two-row store
  EXPECT_EQ(r.Limit(), 1);
  EXPECT_FALSE(r.GetRowHidden(0));
  // A general note with -2 comes first, then the one that names the row. The insert below follows
  // the same order.
  EXPECT_EQ(p.notes, (std::vector<Note>{{-2, 0, taGeneral}, {1, 0, taDelete}}));

  p.notes.clear();
  r.Insert(1, MakeRowStyle(12, false));
  EXPECT_EQ(r.Limit(), 2);
  EXPECT_EQ(r.GetRowHeight(1), 12);
  EXPECT_EQ(p.notes, (std::vector<Note>{{-2, 0, taGeneral}, {1, 0, taInsert}}));
  r.Insert(0, TRowStyle{});
  EXPECT_EQ(r.GetRowHeight(2), 12);  // moved up one

  r.SetLimit(0);
  EXPECT_EQ(r.Limit(), 1);
  EXPECT_THROW(r.Insert(320000, TRowStyle{}), EEcTableError);
}

TEST(EcTableColumns, IndexesOutOfRangeAreIgnored) {
  TEcTableColumns cols(nullptr, 3);
  std::vector<Note> notes;
  cols.SetOnColumnChanged([&](TObject*, int a, int b, TEcTblActions x) { notes.push_back({a, b, x}); });
  cols.SetCount(0);
  // Index 3 equals the count. A row insert at the limit appends, but a column insert there is
  // ignored.
  cols.Insert(3, new TEcTableColumn(nullptr));
  cols.SetWidth(7, 10);
  cols.Exchange(1, 1);
  EXPECT_EQ(cols.Count(), 3);
  EXPECT_TRUE(notes.empty());
  EXPECT_TRUE(cols.GetHidden(9));
  cols.SetWidth(1, 77);
  // The width of 77 moves with its column from 1 to 0, while Number is renewed to match the new
  // position.
  cols.Exchange(0, 1);
  EXPECT_EQ(cols.GetWidth(0), 77);
  EXPECT_EQ(cols.GetCol(1)->Number(), 1);
  EXPECT_EQ(notes, (std::vector<Note>{{1, 0, taSingle}, {0, 1, taExchange}}));
  cols.SetCount(5);
  EXPECT_EQ(cols.Count(), 5);
  EXPECT_EQ(cols.GetCol(4)->Number(), 4);
}

TEST(EcTableColors, AssignNotifiesEvenWhenEqual) {
  TEcTableColors a, b;
  int n = 0;
  a.OnChange = [&](TObject*) { ++n; };
  a.SetLocked(a.Locked());
  EXPECT_EQ(n, 0);
  a.Assign(b);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(a.ActiveFocused(), clHighlight);
}

TEST(EcGridPenSet, DefaultsOfTheFourPens) {
  TEcGridPenSet s;
  EXPECT_EQ(s.NormalGrid()->Style(), psDot);
  EXPECT_EQ(s.NormalGrid()->Effect(), geBoth);
  EXPECT_EQ(s.LockedGrid()->Effect(), ge3D);
  EXPECT_EQ(s.CellWhenFocused()->NormalColor(), clBlack);
  EXPECT_EQ(s.CellWhenUnfocused()->Style(), psDash);
  EXPECT_EQ(s.CellWhenUnfocused()->SecondColor(), clBtnHighlight);
  int n = 0;
  s.SetOnCfgChanged([&](TObject*) { ++n; });
  // The first call changes ge3D to geNone and notifies; the second finds the value already set and
  // stays silent.
  s.LockedGrid()->SetEffect(geNone);
  s.LockedGrid()->SetEffect(geNone);
  EXPECT_EQ(n, 1);
}

}  // namespace
