#pragma once
// Components and string lists.
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/runtime/system.h"

class TObject {
public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TFiler;

class TPersistent : public TObject {
public:
  // Data a class streams itself in a form description, beyond its published
  // properties (see platform/formfile.h).
  virtual void DefineProperties(TFiler* Filer) {}
};

enum TComponentStateFlag { csLoading = 1, csReading = 2, csWriting = 4, csDestroying = 8, csDesigning = 16 };
using TComponentState = unsigned;

enum TOperation { opInsert, opRemove };
// Fields and text controls both align by it.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A component owns the components created with it as owner and frees them,
// newest first, when it goes. Components that refer to each other learn of
// the other's end through Notification.
class TComponent : public TPersistent {
public:
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const String& Name() const { return name_; }
  virtual void SetName(const String& name);
  long long Tag = 0;

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int i) const { return components_.at(static_cast<size_t>(i)); }
  TComponent* FindComponent(const String& name) const;  // case-insensitive, owned only

  TComponentState ComponentState() const { return state_; }
  void SetComponentState(TComponentStateFlag f, bool on);

  // Ask `other` to tell this component when it goes (and the reverse).
  void FreeNotification(TComponent* other);
  void RemoveFreeNotification(TComponent* other);

  // Makes c one of this component's and tells the others at once. A
  // component given an owner as it is made is told to the others once it is
  // whole: at the next turn of the event loop, or sooner through
  // DeliverInsertNotices.
  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);
  // Delivers the insertion notices of the components made since `mark` (all
  // with 0); call where they are whole, e.g. after a factory returned.
  static size_t InsertNoticeMark();
  static void DeliverInsertNotices(size_t mark);
  void DestroyComponents();

  // After a description has been read into this component.
  virtual void Loaded();

  // Nesting in form descriptions. A component with a parent (a control on a
  // panel, a menu item in its menu) is written inside that parent's block and
  // handed it when read; the others are written at the root's level.
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* Value) {}
  using TGetChildProc = std::function<void(TComponent* Child)>;
  // The components written inside this one's block; the root lists what it
  // owns that has no parent.
  virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root);

protected:
  virtual void Notification(TComponent* AComponent, TOperation Operation);

private:
  void AddComponent(TComponent* c);
  void NotifyInsert(TComponent* c);

  TComponent* owner_ = nullptr;
  String name_;
  std::vector<TComponent*> components_;
  std::set<TComponent*> freeNotifies_;
  TComponentState state_ = 0;
};

class TStrings : public TPersistent {
public:
  virtual int Count() const = 0;
  virtual String Get(int i) const = 0;
  virtual void Put(int i, const String& s) = 0;
  virtual TObject* GetObject(int i) const = 0;
  virtual void PutObject(int i, TObject* o) = 0;
  virtual void Insert(int i, const String& s) = 0;
  virtual void Delete(int i) = 0;
  virtual void Clear() = 0;

  String operator[](int i) const { return Get(i); }
  String Strings(int i) const { return Get(i); }
  virtual int Add(const String& s);
  int AddObject(const String& s, TObject* o);
  virtual int IndexOf(const String& s) const;  // case-insensitive
  String Text() const;                          // lines joined, each followed by "\n"
  void SetText(const String& text);             // splits at \n, \r\n or \r
  String CommaText() const;
  void Assign(const TStrings& other);
  String Names(int i) const;                    // part before '='
  String Values(const String& name) const;      // part after "name="
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  TNotifyEvent OnChange;

protected:
  void Changed();
  int updateCount_ = 0;
};

class TStringList : public TStrings {
public:
  int Count() const override { return static_cast<int>(items_.size()); }
  String Get(int i) const override { return at(i).text; }
  void Put(int i, const String& s) override;
  TObject* GetObject(int i) const override { return at(i).object; }
  void PutObject(int i, TObject* o) override;
  void Insert(int i, const String& s) override;
  void Delete(int i) override;
  void Clear() override;
  int IndexOf(const String& s) const override;
  int Add(const String& s) override;

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  bool Duplicates = true;  // false: Add of an existing text in a sorted list is ignored
  void Sort();

private:
  struct Item {
    String text;
    TObject* object = nullptr;
  };
  const Item& at(int i) const;
  Item& at(int i);
  int FindSorted(const String& s, bool& found) const;
  std::vector<Item> items_;
  bool sorted_ = false;
};

// Case-insensitive comparison of UTF-8 texts (ASCII and the Swedish letters).
int AnsiCompareText(const String& a, const String& b);
bool SameText(const String& a, const String& b);
String UpperCase(const String& s);  // ASCII only, as the class library's UpperCase
String LowerCase(const String& s);
String Trim(const String& s);
