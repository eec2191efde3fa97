/*
 * Stores untyped pointers by index in fixed-size pages held in an ordered map, so wide gaps cost
 * no memory. A null pointer means an empty slot, and pages appear on the first non-null store. The
 * count is one past the highest non-null item, not the number of items, and changes to the slots
 * have to keep it so. Items are not owned: removing or clearing drops the pointers without freeing
 * what they point to.
 */
#include "controls/ec/ecspary.h"

#include <algorithm>
#include <vector>

#include "controls/ec/ecexcpt.h"

namespace {
bool SparyEmpty(const std::array<void*, TEcSparseArray::PageSize>& page) {
  return std::all_of(page.begin(), page.end(), [](void* p) { return p == nullptr; });
}
}  // namespace

void TEcSparseArray::CheckIndex(int Index) {
  if (Index < 0 || Index > MaxIndex) throw ESAEOutOfBounds(GetEcMessage(SCSAEOutOfBounds));
}

void TEcSparseArray::CheckRoom() const {
  // The count exceeds MaxIndex only when the last slot is taken; Add would then have no index
  // left, and Insert would push that item out of range.
  if (count_ > MaxIndex) throw ESAEAtMaxSize(GetEcMessage(SCSAEAtMaxSize));
}

TEcSparseArray::Page& TEcSparseArray::PageFor(int PageNum) {
  auto& slot = pages_[PageNum];
  // Page{} sets every slot to null, which the emptiness tests rely on.
  if (!slot) slot = std::make_unique<Page>(Page{});
  return *slot;
}

void* TEcSparseArray::GetItem(int Index) const {
  CheckIndex(Index);
  auto it = pages_.find(Index / PageSize);
  return it == pages_.end() ? nullptr : (*it->second)[static_cast<size_t>(Index % PageSize)];
}

void TEcSparseArray::PutItem(int Index, void* Item) {
  CheckIndex(Index);
  const int pageNum = Index / PageSize;
  auto it = pages_.find(pageNum);
  if (it == pages_.end()) {
    // Storing null where no page exists changes nothing, so no page is made and the count stands.
    if (!Item) return;
    PageFor(pageNum)[static_cast<size_t>(Index % PageSize)] = Item;
  } else {
    (*it->second)[static_cast<size_t>(Index % PageSize)] = Item;
    if (!Item && SparyEmpty(*it->second)) pages_.erase(it);
  }
  RecalcCount();
}

int TEcSparseArray::Add(void* Item) {
  CheckRoom();
  // Appends after the highest non-null item. Adding null leaves the count as it was, so the next
  // Add returns the same index.
  const int index = count_;
  PutItem(index, Item);
  return index;
}

// Moves the items from Index up by one, gaps included. At or past the count there is nothing to
// move and it is a plain store.
void TEcSparseArray::Insert(int Index, void* Item) {
  CheckIndex(Index);
  CheckRoom();
  if (Index >= count_) {
    PutItem(Index, Item);
    return;
  }
  const int firstPage = Index / PageSize;
  std::vector<int> nums;
  // The page numbers are gathered first because PageFor may add pages during the loop.
  for (auto it = pages_.lower_bound(firstPage); it != pages_.end(); ++it) nums.push_back(it->first);
  // From the top down, so each page's carried slot lands in a page already moved.
  for (auto n = nums.rbegin(); n != nums.rend(); ++n) {
    Page& page = *pages_.at(*n);
    void* carried = page[PageSize - 1];
    const int from = *n == firstPage ? Index % PageSize : 0;
    std::move_backward(page.begin() + from, page.end() - 1, page.end());
    page[static_cast<size_t>(from)] = nullptr;
    // Slot 0 of the next page is already null by now, so a null carried item needs no write and no
    // new page.
    if (carried) PageFor(*n + 1)[0] = carried;
  }
  // The old top item moved up one, so the count grows by one with it.
  PutItem(Index, Item);
  ReleaseEmptyPages();
  // PutItem returns early for a null item on an absent page, so the count is taken again after the
  // move.
  RecalcCount();
}

// The mirror of Insert, working from the bottom up: each page's first slot goes into the last slot
// of the page before, which has already been vacated. An index at or past the count is ignored.
void TEcSparseArray::Delete(int Index) {
  CheckIndex(Index);
  if (Index >= count_) return;
  const int firstPage = Index / PageSize;
  std::vector<int> nums;
  for (auto it = pages_.lower_bound(firstPage); it != pages_.end(); ++it) nums.push_back(it->first);
  for (int n : nums) {
    Page& page = *pages_.at(n);
    const int from = n == firstPage ? Index % PageSize : 0;
    if (n != firstPage && page[0]) PageFor(n - 1)[PageSize - 1] = page[0];
    std::move(page.begin() + from + 1, page.end(), page.begin() + from);
    page[PageSize - 1] = nullptr;
  }
  ReleaseEmptyPages();
  RecalcCount();
}

void TEcSparseArray::Exchange(int Index1, int Index2) {
  if (Index1 == Index2) return;
  // Both reads come before the writes, so a bad index throws with nothing changed.
  void* a = GetItem(Index1);
  void* b = GetItem(Index2);
  PutItem(Index1, b);
  PutItem(Index2, a);
}

void TEcSparseArray::Clear() {
  pages_.clear();
  count_ = 0;
}

// Visits only non-null items and stops when Action returns false, giving back that item's index,
// or -1 after a full run. Action must not add or remove pages, as the map is being walked.
int TEcSparseArray::ForAll(const TSAEActionProc& Action, bool Backwards, void* ExtraData) const {
  auto visit = [&](int pageNum, const Page& page, int slot) {
    void* item = page[static_cast<size_t>(slot)];
    return !item || Action(pageNum * PageSize + slot, item, ExtraData);
  };
  if (Backwards) {
    for (auto it = pages_.rbegin(); it != pages_.rend(); ++it)
      for (int s = PageSize - 1; s >= 0; --s)
        if (!visit(it->first, *it->second, s)) return it->first * PageSize + s;
  } else {
    for (const auto& [num, page] : pages_)
      for (int s = 0; s < PageSize; ++s)
        if (!visit(num, *page, s)) return num * PageSize + s;
  }
  return -1;
}

void* TEcSparseArray::First() const {
  void* found = nullptr;
  ForAll([&](int, void* item, void*) { found = item; return false; }, false, nullptr);
  return found;
}

void* TEcSparseArray::Last() const {
  void* found = nullptr;
  ForAll([&](int, void* item, void*) { found = item; return false; }, true, nullptr);
  return found;
}

int TEcSparseArray::IndexOf(void* Item) const {
  if (!Item) return -1;  // nil is in every empty slot, not an item
  // Searches from the top, so a pointer stored at 2 and 7 is found at 7.
  return ForAll([&](int, void* item, void*) { return item != Item; }, true, nullptr);
}

int TEcSparseArray::GetActiveCount() const {
  int n = 0;
  ForAll([&](int, void*, void*) { ++n; return true; }, false, nullptr);
  return n;
}

void TEcSparseArray::ReleaseEmptyPages() {
  for (auto it = pages_.begin(); it != pages_.end();)
    it = SparyEmpty(*it->second) ? pages_.erase(it) : std::next(it);
}

void TEcSparseArray::Squeeze() { ReleaseEmptyPages(); }

// Finds the highest non-null slot: page 2, slot 3 gives 2 * PageSize + 4. With no items the count
// stays 0.
void TEcSparseArray::RecalcCount() {
  count_ = 0;
  for (auto it = pages_.rbegin(); it != pages_.rend(); ++it)
    for (int s = PageSize - 1; s >= 0; --s)
      if ((*it->second)[static_cast<size_t>(s)]) {
        count_ = it->first * PageSize + s + 1;
        return;
      }
}
