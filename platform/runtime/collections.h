#pragma once
// Collections: owned, ordered items of one class (status-bar panels and kin),
// streamed in form descriptions as < item ... end >.
#include <functional>
#include <vector>

#include "platform/runtime/classes.h"

class TCollection;

class TCollectionItem : public TPersistent {
public:
  explicit TCollectionItem(TCollection* Collection);
  ~TCollectionItem() override;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  TCollection* Collection() const { return collection_; }
  int Index() const;
  void SetIndex(int Value);
  int ID() const { return id_; }

protected:
  // Tells the collection, which tells its owner (all: every item changed).
  void Changed(bool AllItems);

private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

class TCollection : public TPersistent {
public:
  using TItemFactory = std::function<TCollectionItem*(TCollection*)>;
  explicit TCollection(TItemFactory Factory);
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  TCollectionItem* Items(int Index) const;
  TCollectionItem* Add();
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  TCollectionItem* FindItemID(int ID) const;

  // Called after a change; item null when many items changed.
  std::function<void(TCollectionItem* Item)> OnUpdate;

private:
  friend class TCollectionItem;
  void Attach(TCollectionItem* item);
  void Detach(TCollectionItem* item);
  void Changed(TCollectionItem* item);
  TItemFactory factory_;
  std::vector<TCollectionItem*> items_;
  int nextId_ = 0;
  int updateCount_ = 0;
};

// A collection whose items are of class T (constructed from the collection).
template <class T>
class TOwnedCollection : public TCollection {
public:
  TOwnedCollection() : TCollection([](TCollection* c) { return new T(c); }) {}
  T* Items(int Index) const { return static_cast<T*>(TCollection::Items(Index)); }
  T* Add() { return static_cast<T*>(TCollection::Add()); }
};
