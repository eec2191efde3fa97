/*
 * Keeps the ownership tree of components and the notices that go with it, and provides string
 * lists and Swedish-aware text comparison. An owner deletes what it owns, and components hear
 * through Notification when a sibling arrives or a linked one goes away. On the main thread
 * arrival notices wait in a shared queue until the new object is fully constructed; on other
 * threads they go out at once. The string lists put their searching and sorting on
 * AnsiCompareText, so lookup by name and sorted order agree on which texts are equal.
 */
#include "platform/runtime/classes.h"

#include "platform/runtime/mainthread.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {
// Insertion notices of components still being constructed: a notice sent
// from the base's constructor would reach the others while the new one is
// not yet of its own class. Main thread only.
struct PendingInsert {
  TComponent* owner;
  TComponent* component;
};
std::vector<PendingInsert>& PendingInserts() {
  // Never freed: components outlive static destruction.
  static auto* pending = new std::vector<PendingInsert>;
  return *pending;
}
// True while a delivery is waiting in the event loop, so a burst of new components posts only one.
bool deliveryPosted = false;

// Drops entries where c is the newcomer or the owner, since delivery follows both pointers.
void ForgetPendingInserts(const TComponent* c) {
  if (!IsMainThread()) return;
  std::erase_if(PendingInserts(), [c](const PendingInsert& p) { return p.component == c || p.owner == c; });
}
}  // namespace

TComponent::TComponent(TComponent* AOwner) {
  if (!AOwner) return;
  if (!IsMainThread()) {
    AOwner->InsertComponent(this);
    return;
  }
  // Ownership takes effect at once; only the notice to the siblings is put off.
  AOwner->AddComponent(this);
  PendingInserts().push_back({AOwner, this});
  // Code that makes a component and returns to the event loop has it whole by
  // then; a description's reader delivers sooner, after each creation.
  if (!deliveryPosted) {
    deliveryPosted = true;
    PostToMainThread([] {
      // Cleared before delivering, so that a component made by one of the notices can post a new
      // delivery.
      deliveryPosted = false;
      DeliverInsertNotices(0);
    });
  }
}

// Taken before creating components and later passed to DeliverInsertNotices, this limits delivery
// to the ones added since. With two entries waiting the mark is 2, and those two stay queued for
// whoever made them.
size_t TComponent::InsertNoticeMark() { return IsMainThread() ? PendingInserts().size() : 0; }

void TComponent::DeliverInsertNotices(size_t mark) {
  if (!IsMainThread()) return;
  auto& pending = PendingInserts();
  while (pending.size() > mark) {
    // The entry is copied out and erased before the notice is sent. The notice may grow the queue
    // or start a delivery of its own, which must not meet the same entry again.
    PendingInsert next = pending[mark];
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(mark));
    // A component that has changed owner since it was queued gets no notice on the old owner's
    // behalf.
    if (next.component->owner_ == next.owner) next.owner->NotifyInsert(next.component);
  }
}

TComponent::~TComponent() {
  ForgetPendingInserts(this);
  state_ |= csDestroying;
  // Tell everyone who asked; copy first, since they unregister themselves.
  auto notifies = freeNotifies_;
  for (TComponent* c : notifies) {
    // Removing the link from the other side first keeps that component from holding a pointer to
    // this one after it is gone.
    c->freeNotifies_.erase(this);
    c->Notification(this, opRemove);
  }
  freeNotifies_.clear();
  // Owned components go while this one is still in its own owner's list; leaving that list comes
  // last.
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::SetName(const String& name) { name_ = name; }

TComponent* TComponent::FindComponent(const String& name) const {
  // An empty name finds nothing, although unnamed components may well be in the list.
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}

void TComponent::SetComponentState(TComponentStateFlag f, bool on) {
  if (on)
    state_ |= f;
  else
    state_ &= ~static_cast<unsigned>(f);
}

// The link is kept on both sides, so whichever of the two is destroyed first tells the other.
// Asking again for the same pair changes nothing.
void TComponent::FreeNotification(TComponent* other) {
  if (!other || other == this) return;
  freeNotifies_.insert(other);
  other->freeNotifies_.insert(this);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
  if (!other) return;
  freeNotifies_.erase(other);
  other->freeNotifies_.erase(this);
}

void TComponent::AddComponent(TComponent* c) {
  // A component has one owner at most. Taking it over makes the old owner send its removal notices
  // first.
  if (c->owner_) c->owner_->RemoveComponent(c);
  components_.push_back(c);
  c->owner_ = this;
}

void TComponent::NotifyInsert(TComponent* c) {
  // A copy: a notice may make or free components.
  std::vector<TComponent*> others = components_;
  // A sibling that an earlier notice removed is skipped; the search compares addresses only and
  // does not touch the freed object.
  for (TComponent* other : others)
    if (other != c && std::find(components_.begin(), components_.end(), other) != components_.end())
      other->Notification(c, opInsert);
}

void TComponent::InsertComponent(TComponent* c) {
  AddComponent(c);
  NotifyInsert(c);
}

void TComponent::RemoveComponent(TComponent* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it == components_.end()) return;
  components_.erase(it);
  // The component is out of the list and has no owner before anyone is told, so those notified
  // already see the new state. The remaining siblings hear first, then the owner itself.
  c->owner_ = nullptr;
  if (IsMainThread())
    std::erase_if(PendingInserts(), [c, this](const PendingInsert& p) { return p.component == c && p.owner == this; });
  for (TComponent* other : components_) other->Notification(c, opRemove);
  Notification(c, opRemove);
}

void TComponent::DestroyComponents() {
  // Newest first; each destructor removes itself from the list.
  while (!components_.empty()) delete components_.back();
}

void TComponent::Loaded() { state_ &= ~static_cast<unsigned>(csLoading); }

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // Answers only when asked as the root, and then names just the owned components without a
  // parent.
  if (Root != this) return;
  for (TComponent* c : components_)
    if (!c->HasParent()) Proc(c);
}

// ---- TStrings

int TStrings::Add(const String& s) {
  int i = Count();
  Insert(i, s);
  return i;
}

int TStrings::AddObject(const String& s, TObject* o) {
  // The object goes where Add says the text ended up, which in a sorted list need not be the end.
  // If Add returned an existing equal entry, that entry's object is replaced.
  int i = Add(s);
  PutObject(i, o);
  return i;
}

int TStrings::IndexOf(const String& s) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Get(i), s)) return i;
  return -1;
}

String TStrings::Text() const {
  String t;
  for (int i = 0; i < Count(); ++i) {
    // Every line gets a line break, the last one too: "a" and "b" give "a\nb\n", which SetText
    // turns back into two lines.
    t += Get(i);
    t += '\n';
  }
  return t;
}

void TStrings::SetText(const String& text) {
  BeginUpdate();
  Clear();
  String line;
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '\r' || ch == '\n') {
      Add(line);
      line.clear();
      // A carriage return followed by a line feed is one break, so "a\r\nb" gives two lines and
      // not an empty one between them.
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += ch;
    }
  }
  // Text after the last break is a line of its own, but a closing break adds no empty line.
  if (!line.empty()) Add(line);
  EndUpdate();
}

String TStrings::CommaText() const {
  String t;
  for (int i = 0; i < Count(); ++i) {
    if (i) t += ',';
    String s = Get(i);
    // Empty items are quoted so that they stay visible, and quotes inside are doubled: x, an empty
    // item and q"r become x,"","q""r".
    bool quote = s.empty() || s.find_first_of(" ,\"") != String::npos;
    if (quote) {
      t += '"';
      for (char c : s) {
        if (c == '"') t += '"';
        t += c;
      }
      t += '"';
    } else {
      t += s;
    }
  }
  return t;
}

void TStrings::Assign(const TStrings& other) {
  BeginUpdate();
  Clear();
  for (int i = 0; i < other.Count(); ++i) AddObject(other.Get(i), other.GetObject(i));
  EndUpdate();
}

String TStrings::Names(int i) const {
  String s = Get(i);
  // The first equals sign divides: "k=a=b" has the name "k" and the value "a=b".
  auto p = s.find('=');
  return p == String::npos ? String() : s.substr(0, p);
}

String TStrings::Values(const String& name) const {
  for (int i = 0; i < Count(); ++i) {
    String s = Get(i);
    auto p = s.find('=');
    if (p != String::npos && SameText(s.substr(0, p), name)) return s.substr(p + 1);
  }
  // A missing name and a name with an empty value give the same result.
  return String();
}

void TStrings::EndUpdate() {
  // Only the outermost EndUpdate reports the change; one call too many is ignored.
  if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TStrings::Changed() {
  if (updateCount_ == 0 && OnChange) OnChange(this);
}

// ---- TStringList

const TStringList::Item& TStringList::at(int i) const {
  if (i < 0 || i >= Count()) throw Exception(Format("List index out of bounds (%d)", i));
  return items_[static_cast<size_t>(i)];
}

TStringList::Item& TStringList::at(int i) {
  if (i < 0 || i >= Count()) throw Exception(Format("List index out of bounds (%d)", i));
  return items_[static_cast<size_t>(i)];
}

void TStringList::Put(int i, const String& s) {
  at(i).text = s;
  Changed();
}

void TStringList::PutObject(int i, TObject* o) { at(i).object = o; }

int TStringList::Add(const String& s) {
  // An unsorted list appends through Insert. A sorted one must not, as Insert refuses to work on
  // it, so the place is found and filled here.
  if (!sorted_) return TStrings::Add(s);
  bool found = false;
  int pos = FindSorted(s, found);
  if (found && !Duplicates) return pos;
  // Equal texts keep their order of arrival.
  while (pos < Count() && AnsiCompareText(items_[static_cast<size_t>(pos)].text, s) == 0) ++pos;
  items_.insert(items_.begin() + pos, Item{s, nullptr});
  Changed();
  return pos;
}

void TStringList::Insert(int i, const String& s) {
  if (sorted_) throw Exception("Operation not allowed on sorted list");
  if (i < 0 || i > Count()) throw Exception(Format("List index out of bounds (%d)", i));
  items_.insert(items_.begin() + i, Item{s, nullptr});
  Changed();
}

void TStringList::Delete(int i) {
  // Called for its range check alone, which throws before anything is erased.
  at(i);
  items_.erase(items_.begin() + i);
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

int TStringList::IndexOf(const String& s) const {
  if (!sorted_) return TStrings::IndexOf(s);
  bool found = false;
  int i = FindSorted(s, found);
  return found ? i : -1;
}

// Binary search for the first entry not less than s. In a, c, c, e a search for c gives 1 and
// found, while d gives 3, the place to insert it, and not found. The list must already be in
// AnsiCompareText order.
int TStringList::FindSorted(const String& s, bool& found) const {
  int lo = 0, hi = Count();
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (AnsiCompareText(items_[static_cast<size_t>(mid)].text, s) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  found = lo < Count() && AnsiCompareText(items_[static_cast<size_t>(lo)].text, s) == 0;
  return lo;
}

void TStringList::SetSorted(bool sorted) {
  // Switching sorting on orders the present items once; switching it off leaves them as they
  // stand.
  if (sorted && !sorted_) Sort();
  sorted_ = sorted;
}

void TStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    return AnsiCompareText(a.text, b.text) < 0;
  });
  Changed();
}

// ---- text helpers

namespace {
// Collation key of one code point: ASCII letters case-folded; å, ä, ö after z
// as in Swedish; other characters by code point.
long long CollationKey(char32_t c) {
  if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
  switch (c) {
    // These keys fall on the codes just after Z, which in ASCII are punctuation. No clash arises,
    // because that punctuation is moved up by 0x1000 below: "[" goes from 91 to 4187.
    case U'å': case U'Å': return 'Z' + 1;
    case U'ä': case U'Ä': case U'æ': case U'Æ': return 'Z' + 2;
    case U'ö': case U'Ö': case U'ø': case U'Ø': return 'Z' + 3;
    // The keys are shared, not merely close, so é equals e and ü equals y in SameText as well.
    case U'é': case U'É': return 'E';
    case U'ü': case U'Ü': return 'Y';
    default: break;
  }
  if (c > 'Z' && c < 128) return static_cast<long long>(c) + 0x1000;  // punctuation after letters
  return static_cast<long long>(c) + (c >= 128 ? 0x2000 : 0);
}

char32_t NextCodePoint(const String& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  // The lead byte tells how many bytes follow, and the mask keeps its payload. For å, bytes C3 A5,
  // one follows: 3 shifted by 6 plus 0x25 is 0xE5. A sequence cut off by the end of the string
  // stops there without reading on.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}
}  // namespace

int AnsiCompareText(const String& a, const String& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    long long ka = CollationKey(NextCodePoint(a, i));
    long long kb = CollationKey(NextCodePoint(b, j));
    if (ka != kb) return ka < kb ? -1 : 1;
  }
  // When one text is the beginning of the other, the shorter sorts first.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool SameText(const String& a, const String& b) { return AnsiCompareText(a, b) == 0; }

String UpperCase(const String& s) {
  String r = s;
  // Only ASCII letters change. Bytes of multi-byte characters lie outside a to z, so å stays as it
  // is.
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

String LowerCase(const String& s) {
  String r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

String Trim(const String& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  // Control characters count as blanks too. The unsigned comparison above matters: as negative
  // chars, the bytes of å or ö would fall below the space and be cut off.
  return s.substr(b, e - b);
}
