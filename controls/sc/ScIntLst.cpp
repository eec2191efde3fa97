/*
 * Keeps 32-bit integers in a vector behind checked access, with an optional range, an optional
 * sort order and a rule for repeats. New values pass through Add, which picks the place, and
 * InsertNumber, which checks the range and stores. Find serves both Add and IndexOf once the list
 * is sorted, so those two rely on ascending order. Assign and the stream reader refill the list
 * through Add too, so the receiving list's own rules decide what is kept.
 */
#include "controls/sc/ScIntLst.h"

#include <utility>

#include "platform/runtime/formfile.h"

TIntegerList::~TIntegerList() = default;

void TIntegerList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", Index));
}

int32_t TIntegerList::Item(int Index) const {
  CheckIndex(Index);
  return items_[static_cast<size_t>(Index)];
}

// Equal limits mean no limit, which covers the initial 0 and 0. After SetMin(1) both limits are 1
// and any value passes; SetMax(10) then makes the range 1..10.
void TIntegerList::CheckRange(int32_t Value) const {
  if (min_ != max_ && (Value < min_ || Value > max_))
    throw EOutOfRange(Format("Value must be within %d..%d", min_, max_));
}

void TIntegerList::SetItem(int Index, int32_t Value) {
  CheckIndex(Index);
  CheckRange(Value);
  items_[static_cast<size_t>(Index)] = Value;
}

void TIntegerList::SetMin(int32_t Value) {
  if (Value == min_) return;
  // The stored values are tested before the limit changes, so a refusal leaves both limits as they
  // were.
  for (int32_t v : items_)
    if (v < Value) throw EOutOfRange(Format("Unable to set new minimum value.\rList contains values below %d", Value));
  min_ = Value;
  if (max_ < min_) max_ = min_;
}

void TIntegerList::SetMax(int32_t Value) {
  if (Value == max_) return;
  for (int32_t v : items_)
    if (v > Value) throw EOutOfRange(Format("Unable to set new maximum value.\rList contains values above %d", Value));
  max_ = Value;
  if (min_ > max_) min_ = max_;
}

void TIntegerList::SetSorted(bool Value) {
  if (Value == sorted_) return;
  // Sorting has to come before the flag is set, because Sort does nothing on a list already marked
  // as sorted.
  if (Value) Sort();
  sorted_ = Value;
}

bool TIntegerList::Find(int32_t Value, int& Index) const {
  bool found = false;
  int L = 0, H = Count() - 1;
  while (L <= H) {
    int I = (L + H) / 2;
    if (items_[static_cast<size_t>(I)] < Value) {
      L = I + 1;
    } else {
      H = I - 1;
      if (items_[static_cast<size_t>(I)] == Value) {
        found = true;
        if (duplicates_ != dupAccept) L = I;
      }
    }
  }
  // Without a match, L is the place that keeps the order: 6 in 2, 5, 5, 9 gives 3.
  Index = L;
  return found;
}

void TIntegerList::QuickSort(int L, int R) {
  int I;
  do {
    I = L;
    int J = R;
    // The pivot is held by value, since the swaps below may move the element it came from.
    int32_t P = items_[static_cast<size_t>((L + R) / 2)];
    do {
      while (items_[static_cast<size_t>(I)] < P) ++I;
      while (items_[static_cast<size_t>(J)] > P) --J;
      if (I <= J) {
        std::swap(items_[static_cast<size_t>(I)], items_[static_cast<size_t>(J)]);
        ++I;
        --J;
      }
    } while (I <= J);
    // Only the left part recurses; the right part is handled by the outer loop with L moved up to
    // I.
    if (L < J) QuickSort(L, J);
    L = I;
  } while (I < R);
}

void TIntegerList::Sort() {
  if (!sorted_ && Count() > 1) QuickSort(0, Count() - 1);
}

int TIntegerList::Add(int32_t Value) {
  int index = Count();
  if (sorted_) {
    // Find replaces the end position with the sorted one. With dupIgnore the caller gets the index
    // of the value already there, and nothing is stored.
    if (Find(Value, index)) {
      if (duplicates_ == dupIgnore) return index;
      if (duplicates_ == dupError) throw EListError("Duplicates not allowed");
    }
  }
  InsertNumber(index, Value);
  return index;
}

void TIntegerList::AddIntegers(const TIntegerList& List) {
  for (int32_t v : List.items_) Add(v);
}

void TIntegerList::Clear() { items_.clear(); }

void TIntegerList::Delete(int Index) {
  CheckIndex(Index);
  items_.erase(items_.begin() + Index);
}

void TIntegerList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(items_[static_cast<size_t>(Index1)], items_[static_cast<size_t>(Index2)]);
}

int TIntegerList::IndexOf(int32_t Value) const {
  if (sorted_) {
    int i = 0;
    return Find(Value, i) ? i : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)] == Value) return i;
  return -1;
}

void TIntegerList::Insert(int Index, int32_t Value) {
  // In a sorted list the value decides the position, so a chosen one is refused. Add calls
  // InsertNumber directly and so avoids this test.
  if (sorted_) throw EListError("Operation not allowed on sorted string list");
  if (Index < 0 || Index > Count()) throw EListError(Format("List index out of bounds (%d)", Index));
  InsertNumber(Index, Value);
}

void TIntegerList::InsertNumber(int Index, int32_t Value) {
  CheckRange(Value);
  if (Index < 0 || Index > Count()) throw EListError(Format("List index out of bounds (%d)", Index));
  items_.insert(items_.begin() + Index, Value);
}

void TIntegerList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  // NewIndex is the position after the removal: moving 0 to 2 in 1, 2, 3, 4 gives 2, 3, 1, 4.
  int32_t v = items_[static_cast<size_t>(CurIndex)];
  items_.erase(items_.begin() + CurIndex);
  items_.insert(items_.begin() + NewIndex, v);
}

void TIntegerList::Assign(const TPersistent* Source) {
  auto* list = dynamic_cast<const TIntegerList*>(Source);
  if (!list) throw EConvertError("Cannot assign to a TIntegerList");
  // Clearing below would otherwise empty the source as well.
  if (list == this) return;
  // A copy first: a failed add leaves the list as it was.
  std::vector<int32_t> saved = items_;
  Clear();
  try {
    AddIntegers(*list);
  } catch (...) {
    items_ = std::move(saved);
    throw;
  }
}

void TIntegerList::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  // The limits are defined ahead of the integers, because reading those goes through Add and its
  // range check.
  Filer->DefineProperty(
      "Min", [this](TReader* r) { min_ = static_cast<int32_t>(r->ReadInteger()); },
      [this](TWriter* w) { w->WriteInteger(min_); }, min_ != 0);
  Filer->DefineProperty(
      "Max", [this](TReader* r) { max_ = static_cast<int32_t>(r->ReadInteger()); },
      [this](TWriter* w) { w->WriteInteger(max_); }, max_ != 0);
  auto* ancestor = dynamic_cast<TIntegerList*>(Filer->Ancestor());
  // Against an ancestor list only a difference is written, even when this list is now empty; with
  // no ancestor, an empty list is left out.
  bool has = ancestor ? !Equals(*ancestor) : (Filer->Ancestor() ? true : Count() > 0);
  Filer->DefineProperty(
      "Integers",
      [this](TReader* r) {
        Clear();
        r->ReadListBegin();
        while (!r->EndOfList()) Add(static_cast<int32_t>(r->ReadInteger()));
        r->ReadListEnd();
      },
      [this](TWriter* w) {
        w->WriteListBegin();
        for (int32_t v : items_) w->WriteInteger(v);
        w->WriteListEnd();
      },
      has);
}
