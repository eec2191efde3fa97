/*
 * Keeps ordered lists of components that are owned and streamed along with one owner. The owner's
 * first collection creates a streamer in it, and later collections register with the same one. A
 * new or loaded item asks that streamer for the collection matching its class and joins it; a
 * destroyed item takes itself out. Changes go to an editor window by message and to OnChanged. The
 * TEcx collection builds on TCollection instead and works without the streamer.
 */
#include "controls/ec/ecclctn.h"

#include <algorithm>

#include "controls/ec/ecexcpt.h"
#include "platform/runtime/typinfo.h"
#include "platform/visual/forms.h"

namespace {

// The collection's own class as descriptions know it (a descendant's name).
String CollectionClassName(const TPersistent* Collection, const char* Base) {
  const TClassInfo* info = ClassInfoOf(Collection);
  return info ? info->ClassName : String(Base);
}

}  // namespace

namespace {

void Fail(WORD Number) { throw Exception(GetEcMessage(Number)); }

// The holder of a collection's owner: one of the library's components or
// custom controls.
TEcStreamerHolder* HolderOf(TComponent* Owner) {
  // The result is null for an owner of any other kind and for a null owner; the constructors here
  // turn that into an exception.
  if (auto* c = dynamic_cast<TEcComponent*>(Owner)) return c;
  if (auto* c = dynamic_cast<TEcCustomControl*>(Owner)) return c;
  return nullptr;
}

TCustomForm* FormUp(TComponent* C) {
  // The search begins with the component itself, so a form passed in is its own answer.
  for (; C; C = C->Owner())
    if (auto* f = dynamic_cast<TCustomForm*>(C)) return f;
  return nullptr;
}

bool NameUsed(TComponent* Root, const String& Name) {
  if (!Root) return false;
  // Compares without regard to case and then goes down through all owned components, the root
  // included.
  if (SameText(Root->Name(), Name)) return true;
  for (int i = 0; i < Root->ComponentCount(); ++i)
    if (NameUsed(Root->Components(i), Name)) return true;
  return false;
}

void NotifyEditorWindow(TWinControl* Editor) {
  // The handle is tested first, as an editor without a window has nothing to refresh. SendMessage
  // returns only after the editor has handled the message.
  if (Editor && Editor->HandleAllocated()) SendMessage(Editor->Handle(), om_PropChange, 0, 0);
}

}  // namespace

// ---------------------------------------------------------------- the owners' streamer

TEcStreamerHolder::TEcStreamerHolder() = default;
TEcStreamerHolder::~TEcStreamerHolder() = default;

void TEcStreamerHolder::SetStreamer(std::unique_ptr<TEcCollectionStreamer> Value) { streamer_ = std::move(Value); }

void TEcStreamerHolder::StreamerChildren(const TComponent::TGetChildProc& Proc) {
  if (streamer_) streamer_->GetChildren(Proc);
}

void TEcStreamerHolder::StreamerLoaded() {
  if (streamer_) streamer_->Loaded();
}

void TEcComponent::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // The ordinary children go out before the collections' items.
  TEcAbout::GetChildren(Proc, Root);
  StreamerChildren(Proc);
}

void TEcComponent::Loaded() {
  TEcAbout::Loaded();
  StreamerLoaded();
}

void TEcCustomControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TEcxCustomControl::GetChildren(Proc, Root);
  StreamerChildren(Proc);
}

void TEcCustomControl::Loaded() {
  TEcxCustomControl::Loaded();
  StreamerLoaded();
}

TEcCollection* TEcCollectionStreamer::CollectionFromType(const TComponent* Item) const {
  // Where two collections accept the same item, the one registered first gets it. An item that
  // fits none raises an exception.
  for (TEcCollection* c : collections_)
    if (c->ItemClass() && c->ItemClass().IsInstance(Item)) return c;
  throw Exception(GetEcMessage(30246));
}

void TEcCollectionStreamer::GetChildren(const TComponent::TGetChildProc& Proc) const {
  for (TEcCollection* c : collections_)
    if (c->Stored)
      for (int i = 0; i < c->Count(); ++i) Proc(c->Item(i));
}

void TEcCollectionStreamer::Loaded() {
  for (TEcCollection* c : collections_) c->Loaded();
}

void TEcCollectionStreamer::Clear() {
  for (TEcCollection* c : collections_) c->Clear();
}

// ---------------------------------------------------------------- TEcCollection

TEcCollection::TEcCollection(TComponent* AOwner, TEcItemClass ItemClass)
    : itemClass_(std::move(ItemClass)), owner_(AOwner) {
  TEcStreamerHolder* holder = HolderOf(AOwner);
  if (!holder) Fail(30242);
  // The streamer is shared: a second collection of the same owner finds it here and only adds
  // itself to the list.
  if (!holder->Streamer()) holder->SetStreamer(std::make_unique<TEcCollectionStreamer>(AOwner));
  streamer_ = holder->Streamer();
  streamer_->collections_.push_back(this);
}

TEcCollection::~TEcCollection() {
  delete editor_;
  // Cleared because Clear below notifies the editor and must not reach the deleted one.
  editor_ = nullptr;
  if (streamer_) {
    auto& list = streamer_->collections_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  Clear();
}

TComponent* TEcCollection::Add() {
  if (!itemClass_) Fail(30245);
  TComponent* item = itemClass_.Create(owner_);
  // The item is whole only now: it joins its collection here (and a read
  // one when it is loaded), not from its constructor, where it is not yet
  // of its final class.
  if (auto* c = dynamic_cast<TEcCollectibleOf<TEcComponent>*>(item)) c->JoinByType();
  else if (auto* c = dynamic_cast<TEcCollectibleOf<TEcCustomControl>*>(item)) c->JoinByType();
  Changed();
  NotifyEditor();
  return item;
}

TComponent* TEcCollection::Insert(int Index) {
  // An index outside the list means the end. The item is added first and moved afterwards, so
  // listeners hear of the addition and then of the move.
  if (Index < 0 || Index > Count()) Index = Count();
  TComponent* item = Add();
  if (auto* c = dynamic_cast<TEcCollectibleOf<TEcComponent>*>(item)) {
    c->SetIndex(Index);
    return item;
  }
  if (auto* c = dynamic_cast<TEcCollectibleOf<TEcCustomControl>*>(item)) {
    c->SetIndex(Index);
    return item;
  }
  return nullptr;
}

void TEcCollection::Delete(int Index) {
  // The item's destructor calls Leave, so the list is not touched here. Changed follows even when
  // the index was out of range.
  if (Index >= 0 && Index < Count()) delete items_[static_cast<std::size_t>(Index)];
  Changed();
}

void TEcCollection::Clear() {
  // Ends only because each destructor shortens the list through Leave. The editor gets one message
  // at the end, and OnChanged is not raised.
  while (!items_.empty()) {
    delete items_.back();  // leaves the list itself
  }
  NotifyEditor();
}

// Takes the item out without deleting it, and does nothing for one that is not in the list.
void TEcCollection::Leave(TComponent* Item) { items_.erase(std::remove(items_.begin(), items_.end(), Item), items_.end()); }

void TEcCollection::MoveItem(TComponent* Item, int Index) {
  Leave(Item);
  // The limit is taken after the item has left: of four items three remain, so index 9 becomes 3,
  // the last place.
  Index = std::max(0, std::min(Index, Count()));
  items_.insert(items_.begin() + Index, Item);
}

TComponent* TEcCollection::ItemByName(const String& Name) const {
  for (TComponent* c : items_)
    if (c->Name() == Name) return c;
  return nullptr;
}

TCustomForm* TEcCollection::ParentForm() const { return FormUp(owner_); }

String TEcCollection::GetEditorCaption() {
  String caption = "Editing " + CollectionClassName(this, "TEcCollection");
  if (OnGetEditorCaption) OnGetEditorCaption(caption);
  return caption;
}

void TEcCollection::DoOnItemSelected(int Index) {
  if (OnItemSelected) OnItemSelected(this, Index);
}

void TEcCollection::SetItemEditor(TWinControl* Editor) {
  // The collection owns its editor and deletes the former one; without this test, setting the same
  // editor again would destroy it.
  if (Editor == editor_) return;
  delete editor_;
  editor_ = Editor;
}

void TEcCollection::NotifyEditor() { NotifyEditorWindow(editor_); }

void TEcCollection::Changed() {
  // A handler that alters the collection comes back here and is stopped, so it cannot recurse
  // without end.
  if (inChanged_) return;
  inChanged_ = true;
  try {
    if (ParentForm()) NotifyEditor();
    if (OnChanged) OnChanged(this);
  } catch (...) {
    // Reset on an exception too, or the collection would stay silent from then on.
    inChanged_ = false;
    throw;
  }
  inChanged_ = false;
}

void TEcCollection::Loaded() {
  // Set during the notification so that it can be told from an ordinary change; loaded_ follows
  // once the handlers are done.
  loading_ = true;
  Changed();
  loading_ = false;
  loaded_ = true;
}

// ---------------------------------------------------------------- the items

template <class Base>
TEcCollectibleOf<Base>::TEcCollectibleOf(TComponent* AOwner) : Base(AOwner) {
  TEcStreamerHolder* holder = HolderOf(AOwner);
  if (!holder) Fail(30242);
  // An item can be made only for an owner that already has a collection. Here that is only
  // checked; the joining waits for Add or Loaded.
  if (!holder->Streamer()) Fail(30241);
}

template <class Base>
TEcCollectibleOf<Base>::~TEcCollectibleOf() {
  if (collection_) collection_->Leave(this);
}

template <class Base>
void TEcCollectibleOf<Base>::SetCollection(TEcCollection* Value) {
  if (Value == collection_) return;
  if (collection_) collection_->Leave(this);
  // Cleared before the class check, so an item refused by the new collection belongs to none
  // instead of pointing at the one it left.
  collection_ = nullptr;
  if (!Value) return;
  if (!Value->ItemClass() || !Value->ItemClass().IsInstance(this)) Fail(30243);
  collection_ = Value;
  Value->Join(this);
}

template <class Base>
void TEcCollectibleOf<Base>::JoinByType() {
  // Makes a second call harmless, for example Loaded on an item that has already joined.
  if (collection_) return;
  TEcStreamerHolder* holder = HolderOf(this->Owner());
  if (holder && holder->Streamer()) SetCollection(holder->Streamer()->CollectionFromType(this));
}

template <class Base>
void TEcCollectibleOf<Base>::Loaded() {
  Base::Loaded();
  JoinByType();
}

template <class Base>
int TEcCollectibleOf<Base>::GetIndex() const {
  // -1 stands for an item without a collection.
  if (!collection_) return -1;
  const auto& items = collection_->items_;
  const auto it = std::find(items.begin(), items.end(), static_cast<const TComponent*>(this));
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

template <class Base>
void TEcCollectibleOf<Base>::SetIndex(int Value) {
  if (!collection_) return;
  collection_->MoveItem(this, Value);
  Changed();
}

template <class Base>
void TEcCollectibleOf<Base>::SetName(const String& Value) {
  Base::SetName(Value);
  if ((this->ComponentState() & csReading) && !(this->ComponentState() & csLoading)) Changed();
  if (collection_) collection_->NotifyEditor();
}

template <class Base>
String TEcCollectibleOf<Base>::GenerateName() const {
  TComponent* root = collection_ ? static_cast<TComponent*>(collection_->ParentForm()) : nullptr;
  // Without a form the search starts at the owner. The number rises from 1 until nothing below the
  // root has the name: with Item1 and Item2 taken, a base name of Item gives Item3.
  if (!root) root = this->Owner();
  for (int i = 1;; ++i) {
    const String name = Format("%s%d", GetBaseName().c_str(), i);
    if (!NameUsed(root, name)) return name;
  }
}

template <class Base>
void TEcCollectibleOf<Base>::Changed() {
  if (inChanged_) return;
  inChanged_ = true;
  // Silent while the item is being read; the collection reports once for the whole load in its own
  // Loaded.
  if (!(this->ComponentState() & csReading) && collection_) collection_->Changed();
  inChanged_ = false;
}

// The template bodies are in this source file, so both bases must be instantiated here; another
// base would need its own line to link.
template class TEcCollectibleOf<TEcComponent>;
template class TEcCollectibleOf<TEcCustomControl>;

// ---------------------------------------------------------------- the class-library kind

TEcxCollection::TEcxCollection(TPersistent* AOwner, TItemFactory ItemClass)
    : TCollection(std::move(ItemClass)), owner_(AOwner) {}

TEcxCollection::~TEcxCollection() { delete editor_; }

TEcxCollectionItem* TEcxCollection::Add() {
  // The cast is unchecked: the factory given to the constructor has to produce TEcxCollectionItem
  // or a descendant.
  auto* item = static_cast<TEcxCollectionItem*>(TCollection::Add());
  NotifyEditorWindow(editor_);
  return item;
}

TEcxCollectionItem* TEcxCollection::ItemByName(const String& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->Name == Name) return Item(i);
  return nullptr;
}

void TEcxCollection::Loaded() {
  loading_ = true;
  // Null names no single item, so the handler should take it as the whole collection.
  if (OnUpdate) OnUpdate(nullptr);
  loading_ = false;
  loaded_ = true;
}

// The owner need not be a component; the cast then gives null and so does the search.
TCustomForm* TEcxCollection::ParentForm() const { return FormUp(dynamic_cast<TComponent*>(owner_)); }

String TEcxCollection::GetEditorCaption() {
  String caption = "Editing " + CollectionClassName(this, "TEcxCollection");
  if (OnGetEditorCaption) OnGetEditorCaption(caption);
  return caption;
}

void TEcxCollection::DoOnItemSelected(int Index) {
  if (OnItemSelected) OnItemSelected(this, Index);
}

void TEcxCollection::SetItemEditor(TWinControl* Editor) {
  // As above, the former editor is deleted, so the same one must not be processed twice.
  if (Editor == editor_) return;
  delete editor_;
  editor_ = Editor;
}

TEcxContainerList::~TEcxContainerList() {
  // The list owns its objects, so none may be deleted elsewhere while still listed.
  for (TObject* o : items_) delete o;
}
