#pragma once
// An array of untyped pointers, indexed 0..319999, that spends memory only
// on the 32-slot pages actually holding something. It never owns what its
// slots point to.
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "platform/runtime/classes.h"

// Called for each stored item; answering false stops the walk.
using TSAEActionProc = std::function<bool(int Index, void* Item, void* ExtraData)>;

class TEcSparseArray : public TObject {
public:
  static constexpr int MaxIndex = 319999;
  static constexpr int PageSize = 32;

  int Count() const { return count_; }
  void* GetItem(int Index) const;
  void PutItem(int Index, void* Item);
  void* operator[](int Index) const { return GetItem(Index); }

  int Add(void* Item);
  void Insert(int Index, void* Item);
  void Delete(int Index);
  void Exchange(int Index1, int Index2);
  void Clear();

  // The index at which Action answered false, or -1 when every item was seen.
  int ForAll(const TSAEActionProc& Action, bool Backwards, void* ExtraData) const;
  void* First() const;
  void* Last() const;
  int IndexOf(void* Item) const;
  int GetActiveCount() const;

  void Squeeze();
  void RecalcCount();

  // Pages allocated now (for the memory the array costs).
  int PageCount() const { return static_cast<int>(pages_.size()); }

private:
  using Page = std::array<void*, PageSize>;
  static void CheckIndex(int Index);
  void CheckRoom() const;
  Page& PageFor(int PageNum);
  void ReleaseEmptyPages();

  // Ordered by page number: lookups are a search of the page numbers, and
  // the number of pages is bounded only by the index range.
  std::map<int, std::unique_ptr<Page>> pages_;
  int count_ = 0;
};
