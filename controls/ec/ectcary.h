#pragma once
// The grid's cells waiting to be redrawn: a sorted set of addresses (by row,
// then column) and a flag for the area beyond the last cells.
#include <cstdint>
#include <vector>

#include "platform/runtime/classes.h"

struct TEcCellAddress {
  std::int32_t Row = 0;
  std::int32_t Col = 0;
  friend bool operator==(const TEcCellAddress&, const TEcCellAddress&) = default;
};

class TEcCellArray : public TObject {
public:
  static constexpr int Delta = 128;

  void AddCell(int Row, int Col);
  bool DeleteCell(int Row, int Col);
  // (0, 0) for a position outside 0..Count-1.
  void GetCellAddr(int Index, TEcCellAddress& Addr) const;
  int Count() const { return static_cast<int>(cells_.size()); }
  int Capacity() const { return capacity_; }

  void AddUnusedBit() { unusedBit_ = true; }
  bool MustDoUnusedBit() const { return unusedBit_; }
  bool GetEmpty() const { return cells_.empty() && !unusedBit_; }
  void Clear();

  // This array becomes the union of both; Other and the flag are unchanged.
  void Merge(const TEcCellArray& Other);

private:
  std::vector<TEcCellAddress> cells_;
  int capacity_ = 0;  // grown by Delta, never shrunk (what the grid reserves)
  bool unusedBit_ = false;
};
