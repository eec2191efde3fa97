#pragma once
// Item collections of the library's controls. The first kind keeps its
// items as components of the form, streamed as children of the component
// that holds the collections, each linked to its collection by its class.
// The second kind is a class-library collection with an owner and names.
#include <functional>
#include <typeindex>
#include <vector>

#include "controls/ec/ecbase.h"
#include "platform/runtime/collections.h"

class TEcCollection;
class TEcCollectible;

// A class of collection items: how to make one and how to know one.
struct TEcItemClass {
  String Name;
  std::function<TComponent*(TComponent* Owner)> Create;
  std::function<bool(const TComponent* Item)> IsInstance;
  explicit operator bool() const { return static_cast<bool>(Create); }
};
template <class T>
TEcItemClass EcItemClass(const char* Name) {
  return {Name, [](TComponent* Owner) -> TComponent* { return new T(Owner); },
          [](const TComponent* Item) { return dynamic_cast<const T*>(Item) != nullptr; }};
}

class TEcCollectionStreamer : public TObject {
public:
  explicit TEcCollectionStreamer(TComponent* Owner) : owner_(Owner) {}
  TComponent* Owner() const { return owner_; }
  // The first collection, in the order they were made, whose items the
  // item may be; raises when none.
  TEcCollection* CollectionFromType(const TComponent* Item) const;
  void GetChildren(const TComponent::TGetChildProc& Proc) const;
  void Loaded();
  void Clear();

private:
  friend class TEcCollection;
  TComponent* owner_;
  std::vector<TEcCollection*> collections_;  // not owned
};

class TEcCollection : public TPersistent {
public:
  // The owner must be one of the library's components or custom controls.
  TEcCollection(TComponent* AOwner, TEcItemClass ItemClass);
  ~TEcCollection() override;

  TComponent* Add();
  TComponent* Insert(int Index);
  void Delete(int Index);
  void Clear();
  TComponent* Item(int Index) const { return items_.at(static_cast<std::size_t>(Index)); }
  int Count() const { return static_cast<int>(items_.size()); }
  TComponent* ItemByName(const String& Name) const;
  TComponent* Owner() const { return owner_; }
  TCustomForm* ParentForm() const;
  String GetEditorCaption();
  void DoOnItemSelected(int Index);
  virtual void Changed();
  virtual void Loaded();
  bool Stored = true;
  const TEcItemClass& ItemClass() const { return itemClass_; }
  void SetItemClass(TEcItemClass Value) { itemClass_ = std::move(Value); }
  // The item editor window, told of every change; owned.
  TWinControl* ItemEditor() const { return editor_; }
  void SetItemEditor(TWinControl* Editor);

  TNotifyEvent OnChanged;
  std::function<void(TObject* Sender, int Index)> OnItemSelected;
  std::function<void(String& Caption)> OnGetEditorCaption;

private:
  friend class TEcCollectible;
  template <class Base>
  friend class TEcCollectibleOf;
  void NotifyEditor();
  void Join(TComponent* Item) { items_.push_back(Item); }
  void Leave(TComponent* Item);
  void MoveItem(TComponent* Item, int Index);
  TEcItemClass itemClass_;
  TWinControl* editor_ = nullptr;
  std::vector<TComponent*> items_;  // components of the form, not owned here
  TComponent* owner_;
  TEcCollectionStreamer* streamer_ = nullptr;
  bool loading_ = false, loaded_ = false, inChanged_ = false;
};

// The member of a collection, as a plain component or as a windowed control.
template <class Base>
class TEcCollectibleOf : public Base {
public:
  explicit TEcCollectibleOf(TComponent* AOwner);
  ~TEcCollectibleOf() override;
  TEcCollection* Collection() const { return collection_; }
  void SetCollection(TEcCollection* Value);
  virtual int GetIndex() const;
  virtual void SetIndex(int Value);
  virtual String GetDisplayText() const { return String(typeid(*this).name()); }
  void SetName(const String& Value) override;
  // Joins the first collection of its owner that takes its class.
  void JoinByType();

protected:
  void Loaded() override;
  virtual String GetBaseName() const { return "CollectionItem"; }
  virtual String GenerateName() const;
  virtual void Changed();

private:
  TEcCollection* collection_ = nullptr;
  bool inChanged_ = false;
};

class TEcCollectible : public TEcCollectibleOf<TEcComponent> {
public:
  using TEcCollectibleOf::TEcCollectibleOf;
};
class TEcCollectibleControl : public TEcCollectibleOf<TEcCustomControl> {
public:
  using TEcCollectibleOf::TEcCollectibleOf;
};

// The class-library kind.
class TEcxCollectionItem : public TCollectionItem {
public:
  using TCollectionItem::TCollectionItem;
  String About() const { return EcVersionStr; }
  String Name;
};

class TEcxCollection : public TCollection {
public:
  TEcxCollection(TPersistent* AOwner, TItemFactory ItemClass);
  ~TEcxCollection() override;
  TPersistent* GetOwner() const { return owner_; }
  TEcxCollectionItem* Add();
  TEcxCollectionItem* Item(int Index) const { return static_cast<TEcxCollectionItem*>(Items(Index)); }
  TEcxCollectionItem* ItemByName(const String& Name) const;
  void Loaded();
  TCustomForm* ParentForm() const;
  String GetEditorCaption();
  void DoOnItemSelected(int Index);
  TWinControl* ItemEditor() const { return editor_; }
  void SetItemEditor(TWinControl* Editor);
  std::function<void(TObject* Sender, int Index)> OnItemSelected;
  std::function<void(String& Caption)> OnGetEditorCaption;

private:
  TPersistent* owner_;
  TWinControl* editor_ = nullptr;
  bool loading_ = false, loaded_ = false;
};

// A list that frees every object it holds when it goes.
class TEcxContainerList : public TObject {
public:
  explicit TEcxContainerList(TComponent* AOwner) : owner_(AOwner) {}
  ~TEcxContainerList() override;
  void Add(TObject* Item) { items_.push_back(Item); }
  int Count() const { return static_cast<int>(items_.size()); }
  TObject* Items(int Index) const { return items_.at(static_cast<std::size_t>(Index)); }
  TComponent* Owner() const { return owner_; }

private:
  TComponent* owner_;
  std::vector<TObject*> items_;
};
