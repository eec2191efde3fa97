/*
 * Keeps strings with their objects, newest first, and cuts from the end whatever exceeds the
 * limit.
 */
#include "controls/ec/ecmrulst.h"

#include <algorithm>

void TEcMRUList::SetMaxItems(int N) {
  maxItems_ = std::max(0, N);
  Shrink();
}

void TEcMRUList::NewItem(const String& S, TObject* Obj) {
  int i = items_.IndexOf(S);
  if (i >= 0) items_.Delete(i);
  items_.Insert(0, S);
  items_.PutObject(0, Obj);
  // A repeated string was deleted before reinsertion, so only new ones lengthen the list.
  if (i < 0) Shrink();
}

bool TEcMRUList::RemoveItem(const String& S) {
  int i = items_.IndexOf(S);
  if (i < 0) return false;
  items_.Delete(i);
  return true;
}

void TEcMRUList::Shrink() {
  while (items_.Count() > maxItems_) items_.Delete(items_.Count() - 1);
}
