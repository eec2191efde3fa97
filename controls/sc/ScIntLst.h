#pragma once
// A list of 32-bit integers that streams itself in window descriptions:
// optionally kept in a range, optionally sorted with a rule for repeats,
// searched by halving when sorted.
#include <cstdint>
#include <vector>

#include "platform/runtime/classes.h"
#include "platform/runtime/listerrors.h"

enum TDuplicates { dupIgnore, dupAccept, dupError };

class EOutOfRange : public EListError {
public:
  using EListError::EListError;
};

class TIntegerList : public TPersistent {
public:
  TIntegerList() = default;
  ~TIntegerList() override;

  int Count() const { return static_cast<int>(items_.size()); }
  int32_t Item(int Index) const;
  int32_t operator[](int Index) const { return Item(Index); }
  virtual void SetItem(int Index, int32_t Value);

  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates v) { duplicates_ = v; }
  int32_t Min() const { return min_; }
  void SetMin(int32_t Value);
  int32_t Max() const { return max_; }
  void SetMax(int32_t Value);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool Value);

  // Index is the first occurrence, or where the value would go.
  virtual bool Find(int32_t Value, int& Index) const;
  virtual void Sort();
  virtual int Add(int32_t Value);
  virtual void AddIntegers(const TIntegerList& List);
  virtual void Clear();
  virtual void Delete(int Index);
  virtual void Exchange(int Index1, int Index2);
  virtual int IndexOf(int32_t Value) const;
  virtual void Insert(int Index, int32_t Value);
  virtual void InsertNumber(int Index, int32_t Value);
  virtual void Move(int CurIndex, int NewIndex);
  virtual void Assign(const TPersistent* Source);
  bool Equals(const TIntegerList& List) const { return items_ == List.items_; }

  void DefineProperties(TFiler* Filer) override;

protected:
  void CheckRange(int32_t Value) const;

private:
  void CheckIndex(int Index) const;
  void QuickSort(int L, int R);
  std::vector<int32_t> items_;
  TDuplicates duplicates_ = dupIgnore;
  int32_t min_ = 0, max_ = 0;
  bool sorted_ = false;
};
