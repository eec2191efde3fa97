// The integer list: its range, its sorted order with the rule for repeats,
// and failures that leave it as it was.
#include "controls/sc/ScIntLst.h"

#include <gtest/gtest.h>

namespace {

// Copies the contents out so a test can compare order and length in one step.
std::vector<int> Items(const TIntegerList& l) {
  std::vector<int> out;
  for (int i = 0; i < l.Count(); ++i) out.push_back(l[i]);
  return out;
}

// Equal bounds of 5 and 5 let -7 and 1000 in. With Max at 10 and Min still 0 the range is on, and
// both ends belong to it.
TEST(TIntegerList, RangeIsOffWhileMinEqualsMax) {
  TIntegerList l;
  l.SetMin(5);
  l.SetMax(5);
  l.Add(-7);
  l.Add(1000);
  EXPECT_EQ(Items(l), (std::vector<int>{-7, 1000}));

  TIntegerList r;
  r.SetMax(10);
  r.Add(10);
  // Caught by hand, because the wording is checked as well as the type.
  try {
    r.Add(11);
    FAIL() << "11 accepted";
  } catch (const EOutOfRange& e) {
    EXPECT_EQ(e.Message(), "Value must be within 0..10");
  }
  EXPECT_THROW(r.SetItem(0, -1), EOutOfRange);
  EXPECT_EQ(Items(r), (std::vector<int>{10}));
}

TEST(TIntegerList, SortedAddFollowsTheRuleForRepeats) {
  struct Case {
    TDuplicates rule;
    int index;
    std::vector<int> after;
  };
  // With 1, 3, 5 in the list, a second 3 gives index 1 under both rules: dupIgnore returns the
  // place of the one already there, dupAccept inserts there.
  for (const Case& c : {Case{dupIgnore, 1, {1, 3, 5}}, Case{dupAccept, 1, {1, 3, 3, 5}}}) {
    TIntegerList l;
    l.SetDuplicates(c.rule);
    l.Add(5);
    l.Add(1);
    l.Add(3);
    l.SetSorted(true);
    EXPECT_EQ(Items(l), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(l.Add(3), c.index) << c.rule;
    EXPECT_EQ(Items(l), c.after) << c.rule;
  }
  TIntegerList e;
  e.SetSorted(true);
  e.SetDuplicates(dupError);
  e.Add(2);
  EXPECT_THROW(e.Add(2), EListError);
  EXPECT_THROW(e.Insert(0, 1), EListError);  // no placing by hand in a sorted list
  EXPECT_EQ(e.IndexOf(2), 0);
  EXPECT_EQ(e.IndexOf(9), -1);
}

TEST(TIntegerList, NewBoundsMustHoldTheItems) {
  TIntegerList l;
  l.Add(5);
  try {
    l.SetMax(4);
    FAIL() << "max below an item";
  } catch (const EOutOfRange& e) {
    EXPECT_EQ(e.Message(), "Unable to set new maximum value.\rList contains values above 4");
  }
  EXPECT_THROW(l.SetMin(6), EOutOfRange);
  // Both refused changes leave the bounds at 0 and 0, so the range is still off.
  EXPECT_EQ(l.Min(), 0);
  EXPECT_EQ(l.Max(), 0);

  TIntegerList empty;
  empty.SetMax(10);
  // A minimum above the maximum pulls the maximum up with it, from 10 to 20. Lowering the minimum
  // later leaves the maximum alone.
  empty.SetMin(20);
  EXPECT_EQ(empty.Min(), 20);
  EXPECT_EQ(empty.Max(), 20);
  empty.SetMin(-3);
  EXPECT_EQ(empty.Max(), 20);
}

TEST(TIntegerList, UnsortingKeepsTheOrderAndLaterAddsAppend) {
  TIntegerList l;
  for (int v : {9, 2, 7, 2, 4}) l.Add(v);
  l.SetSorted(true);
  EXPECT_EQ(Items(l), (std::vector<int>{2, 2, 4, 7, 9}));
  l.SetSorted(false);
  l.Add(1);
  EXPECT_EQ(Items(l), (std::vector<int>{2, 2, 4, 7, 9, 1}));
  // Moving the last item to the front gives 1, 2, 2, 4, 7, 9; the exchange swaps two equal items;
  // deleting index 5 drops the 9.
  l.Move(5, 0);
  l.Exchange(1, 2);
  l.Delete(5);
  EXPECT_EQ(Items(l), (std::vector<int>{1, 2, 2, 4, 7}));
  // Five items are left, so inserting is possible up to index 5 and deleting up to index 4.
  EXPECT_THROW(l.Insert(6, 3), EListError);
  EXPECT_THROW(l.Delete(5), EListError);
}

TEST(TIntegerList, AssignTakesTheReceiversRulesAndAFailureKeepsTheList) {
  TIntegerList source;
  for (int v : {4, 1, 4, 12}) source.Add(v);
  TIntegerList sorted;
  sorted.SetSorted(true);
  sorted.Assign(&source);
  EXPECT_EQ(Items(sorted), (std::vector<int>{1, 4, 12}));  // repeats dropped, sorted

  TIntegerList ranged;
  ranged.SetMax(10);
  ranged.Add(3);
  // 4 and 1 would fit in 0..10 but 12 does not. The whole assignment is refused, and the old 3 is
  // still there.
  EXPECT_THROW(ranged.Assign(&source), EOutOfRange);
  EXPECT_EQ(Items(ranged), (std::vector<int>{3}));
  EXPECT_TRUE(sorted.Equals(sorted));
  EXPECT_FALSE(sorted.Equals(source));
}

}  // namespace
