/*
 * Keeps an ordered list of heap-allocated items that register themselves: constructing an item
 * attaches it to its collection, and deleting it takes it out again. The collection therefore
 * empties itself simply by deleting items. Changes to membership or order end in one report, which
 * is held back while the update count is above zero.
 */
#include "platform/runtime/collections.h"

#include <algorithm>

TCollectionItem::TCollectionItem(TCollection* Collection) {
  if (Collection) Collection->Attach(this);
}

TCollectionItem::~TCollectionItem() {
  if (collection_) collection_->Detach(this);
}

int TCollectionItem::Index() const {
  if (!collection_) return -1;
  auto& v = collection_->items_;
  return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

// Value is the position after the move and is clamped: in A B C D, moving A to 2 gives B C A D,
// and to 9 gives B C D A.
void TCollectionItem::SetIndex(int Value) {
  int cur = Index();
  if (cur < 0 || Value == cur) return;
  auto& v = collection_->items_;
  Value = std::clamp(Value, 0, static_cast<int>(v.size()) - 1);
  v.erase(v.begin() + cur);
  v.insert(v.begin() + Value, this);
  Changed(true);
}

void TCollectionItem::Changed(bool AllItems) {
  if (collection_) collection_->Changed(AllItems ? nullptr : this);
}

TCollection::TCollection(TItemFactory Factory) : factory_(std::move(Factory)) {}

TCollection::~TCollection() {
  ++updateCount_;  // no change reports to an owner that is going
  while (!items_.empty()) delete items_.back();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw Exception(Format("List index out of bounds (%d)", Index));
  return items_[static_cast<size_t>(Index)];
}

// Nothing is appended here: the item the factory makes joins through its constructor.
TCollectionItem* TCollection::Add() { return factory_(this); }

TCollectionItem* TCollection::Insert(int Index) {
  TCollectionItem* item = Add();
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(int Index) { delete Items(Index); }

void TCollection::Clear() {
  if (items_.empty()) return;
  // Each deletion would report by itself; the bracket merges them into one.
  BeginUpdate();
  while (!items_.empty()) delete items_.back();
  EndUpdate();
}

void TCollection::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) Changed(nullptr);
}

TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* i : items_)
    if (i->id_ == ID) return i;
  return nullptr;
}

void TCollection::Attach(TCollectionItem* item) {
  item->collection_ = this;
  // Ids count up from 0 and are not reused after a deletion.
  item->id_ = nextId_++;
  items_.push_back(item);
  Changed(nullptr);
}

void TCollection::Detach(TCollectionItem* item) {
  items_.erase(std::find(items_.begin(), items_.end(), item));
  item->collection_ = nullptr;
  Changed(nullptr);
}

void TCollection::Changed(TCollectionItem* item) {
  if (updateCount_ == 0 && OnUpdate) OnUpdate(item);
}
