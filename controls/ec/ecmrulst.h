#pragma once
// The most-recently-used items a combo box shows above its list, the most
// recent first.
#include "platform/runtime/classes.h"

class TEcMRUList : public TObject {
public:
  int MaxItems() const { return maxItems_; }
  void SetMaxItems(int N);
  TStringList& Items() { return items_; }
  const TStringList& Items() const { return items_; }
  // Moves S to the front (taking the new object), or puts it there and
  // drops the oldest beyond the limit.
  void NewItem(const String& S, TObject* Obj);
  bool RemoveItem(const String& S);
  void Shrink();
  void Clear() { items_.Clear(); }

private:
  int maxItems_ = 3;
  TStringList items_;
};
