/*
 * Checks a sparse array of pointers that keeps its items in pages of 32 slots, for indexes 0 to
 * 319999. Count is one more than the highest index holding an item, not the number of items, and a
 * page exists only while something is stored in it. The tests put items at page edges, such as 31,
 * 32 and 63, because Insert and Delete must carry them from one page to the next there. Storing
 * nil is the same as leaving the slot empty.
 */
#include "controls/ec/ecspary.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/ec/ecexcpt.h"

namespace {

// Makes distinct pointer values to store and compare; they point at nothing and must not be
// followed. Use n from 1 up, since 0 would give nil.
void* P(int n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n) * 16); }

// The stored (index, item) pairs, ascending.
std::vector<std::pair<int, void*>> Items(const TEcSparseArray& a) {
  std::vector<std::pair<int, void*>> v;
  // The callback returns true to go on, and the false after it asks for ascending order.
  a.ForAll([&](int i, void* p, void*) { v.push_back({i, p}); return true; }, false, nullptr);
  return v;
}

TEST(EcSparseArray, IndexLimits) {
  TEcSparseArray a;
  // The last value is the lowest int, written as a subtraction because 2147483648 alone does not
  // fit in an int.
  for (int bad : {-1, 320000, -2147483647 - 1}) {
    EXPECT_THROW(a.GetItem(bad), ESAEOutOfBounds) << bad;
    EXPECT_THROW(a.PutItem(bad, P(1)), ESAEOutOfBounds) << bad;
    EXPECT_THROW(a.Insert(bad, P(1)), ESAEOutOfBounds) << bad;
    EXPECT_THROW(a.Delete(bad), ESAEOutOfBounds) << bad;
  }
  try {
    a.GetItem(320000);
  } catch (const ESparseArrayError& e) {
    EXPECT_STREQ(e.what(), "Index ligger utanför den glesa listan");
  }
  a.PutItem(319999, P(1));
  EXPECT_EQ(a.Count(), 320000);
  EXPECT_EQ(a.PageCount(), 1);
  // Count is already 320000, and that is the index Add would need.
  try {
    a.Add(P(2));
    FAIL();
  } catch (const ESAEAtMaxSize& e) {
    EXPECT_STREQ(e.what(), "Den glesa listan är full");
  }
  // Moving everything up would push the item at 319999 out of the range, so the call is refused
  // before anything has moved.
  EXPECT_THROW(a.Insert(0, P(2)), ESAEAtMaxSize);
  EXPECT_EQ(a.GetItem(319999), P(1));  // unchanged by the refusals
  EXPECT_EQ(a.Count(), 320000);
}

TEST(EcSparseArray, EveryPageOfTheRangeCanBeHeld) {
  // One item per page over the whole range: 10000 pages.
  TEcSparseArray a;
  // Uses the last slot of each page: page 5 gives 5 * 32 + 31 = 191, and page 9999 gives 319999.
  for (int page = 0; page < 10000; ++page) a.PutItem(page * 32 + 31, P(page + 1));
  EXPECT_EQ(a.PageCount(), 10000);
  EXPECT_EQ(a.Count(), 320000);
  EXPECT_EQ(a.GetItem(319999), P(10000));
  EXPECT_EQ(a.GetItem(5 * 32 + 31), P(6));
  EXPECT_EQ(a.GetActiveCount(), 10000);
}

TEST(EcSparseArray, NilForAMissingPageChangesNothing) {
  TEcSparseArray a;
  a.PutItem(5, nullptr);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.PageCount(), 0);
  a.PutItem(40, P(1));
  a.PutItem(40, nullptr);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.PageCount(), 0);  // the empty page went with its last item
}

TEST(EcSparseArray, InsertCarriesAcrossPageEdges) {
  TEcSparseArray a;
  a.PutItem(31, P(1));
  a.PutItem(63, P(2));
  a.Insert(0, P(3));
  EXPECT_EQ(Items(a), (std::vector<std::pair<int, void*>>{{0, P(3)}, {32, P(1)}, {64, P(2)}}));
  EXPECT_EQ(a.Count(), 65);
  EXPECT_EQ(a.PageCount(), 3);  // page 0 holds only the new item, 1 and 2 were made
  // Inserting nil still moves everything up.
  a.Insert(1, nullptr);
  EXPECT_EQ(Items(a), (std::vector<std::pair<int, void*>>{{0, P(3)}, {33, P(1)}, {65, P(2)}}));
  EXPECT_EQ(a.Count(), 66);
  // At or beyond Count it is a plain store.
  a.Insert(200, P(4));
  EXPECT_EQ(a.GetItem(200), P(4));
  EXPECT_EQ(a.Count(), 201);
}

TEST(EcSparseArray, InsertNearTheTopOfTheRange) {
  TEcSparseArray a;
  a.PutItem(319998, P(1));
  // The item at 319998 moves to 319999, the last place there is.
  a.Insert(319990, P(2));
  EXPECT_EQ(a.GetItem(319999), P(1));
  EXPECT_EQ(a.GetItem(319990), P(2));
  EXPECT_EQ(a.Count(), 320000);
}

TEST(EcSparseArray, DeleteCarriesBackAndReleasesPages) {
  TEcSparseArray a;
  a.PutItem(32, P(1));
  // The item goes from the first slot of page 1 to the last of page 0. Page 0 has to be made for
  // it, and page 1, now empty, is released.
  a.Delete(0);
  EXPECT_EQ(Items(a), (std::vector<std::pair<int, void*>>{{31, P(1)}}));
  EXPECT_EQ(a.PageCount(), 1);
  EXPECT_EQ(a.Count(), 32);

  TEcSparseArray b;
  // Each item is P(index + 1), so the value still tells where it began after the moves.
  for (int i : {0, 31, 32, 64, 319999}) b.PutItem(i, P(i + 1));
  b.Delete(31);
  EXPECT_EQ(Items(b), (std::vector<std::pair<int, void*>>{
                          {0, P(1)}, {31, P(33)}, {63, P(65)}, {319998, P(320000)}}));
  EXPECT_EQ(b.Count(), 319999);
  b.Delete(500);  // nil slot in the middle: the rest moves down
  EXPECT_EQ(b.GetItem(319997), P(320000));
  // The item removed was the highest. The next one down is at 63, so Count falls straight to 64.
  b.Delete(319997);
  EXPECT_EQ(b.Count(), 64);
  EXPECT_EQ(b.PageCount(), 2);
  b.Delete(64);  // at Count: nothing
  EXPECT_EQ(b.Count(), 64);
}

TEST(EcSparseArray, WalksSearchesAndExchange) {
  TEcSparseArray a;
  EXPECT_EQ(a.ForAll([](int, void*, void*) { return true; }, false, nullptr), -1);
  EXPECT_EQ(a.First(), nullptr);
  for (int i : {0, 31, 63}) a.PutItem(i, P(i + 1));
  std::vector<int> order;
  EXPECT_EQ(a.ForAll([&](int i, void*, void*) { order.push_back(i); return true; }, true, nullptr), -1);
  EXPECT_EQ(order, (std::vector<int>{63, 31, 0}));
  // A walk that is stopped returns the index where the callback said false, here 31; -1 means it
  // ran to the end or had nothing to visit.
  EXPECT_EQ(a.ForAll([](int i, void*, void*) { return i < 31; }, false, nullptr), 31);
  EXPECT_EQ(a.First(), P(1));
  EXPECT_EQ(a.Last(), P(64));
  a.PutItem(100, P(1));
  EXPECT_EQ(a.IndexOf(P(1)), 100);  // the highest index holding it
  EXPECT_EQ(a.IndexOf(P(99)), -1);
  // Index 200 lies beyond Count, which is 101 here. The exchange still works: the nil goes to 0,
  // the item to 200, and Count grows to 201.
  a.Exchange(0, 200);
  EXPECT_EQ(a.GetItem(0), nullptr);
  EXPECT_EQ(a.GetItem(200), P(1));
  EXPECT_EQ(a.Count(), 201);
  a.Clear();
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.PageCount(), 0);
}

}  // namespace
