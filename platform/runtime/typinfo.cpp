/*
 * Keeps the table of classes that form descriptions can name, and builds the closures that move
 * property values between objects and descriptions. Each registered class has one entry, indexed
 * by name and by C++ type; inherited members are found by looking up parent after parent. A
 * property's Read checks the value's kind, converts it and calls the setter, while Write answers
 * nothing for a value that need not be stored. Values of the wrong kind go to the context's Fail,
 * which throws.
 */
#include "platform/runtime/typinfo.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/runtime/collections.h"

namespace {

// The maps point into entries that classes owns. Each entry is allocated on its own, so growing
// the vector leaves pointers already handed out valid.
struct Registry {
  std::vector<std::unique_ptr<TClassInfo>> classes;
  std::map<String, TClassInfo*> byName;  // upper-cased
  std::unordered_map<std::type_index, TClassInfo*> byType;
};

// Built on first use, because TRegisterClass objects in other units may register before this
// unit's statics are initialized.
Registry& TheRegistry() {
  static Registry r;
  return r;
}

}  // namespace

// Both keys are checked before anything is stored, so a refused class leaves the registry as it
// was. Names that differ only in case collide.
void RegisterClassInfo(TClassInfo info) {
  Registry& r = TheRegistry();
  String key = UpperCase(info.ClassName);
  if (r.byName.count(key) || r.byType.count(info.Type))
    throw EFilerError("class " + info.ClassName + " registered twice");
  auto owned = std::make_unique<TClassInfo>(std::move(info));
  r.byName[key] = owned.get();
  r.byType[owned->Type] = owned.get();
  r.classes.push_back(std::move(owned));
}

void EnsureStandardClasses();

namespace {
std::set<String>& ClassLibraries() {
  static std::set<String> s;
  return s;
}
}  // namespace

// The name is recorded before Register runs, so a nested call with the same name returns at once.
// If the routine throws, the name is taken out again and a later call can retry.
void RegisterClassLibrary(const String& Name, void (*Register)()) {
  EnsureStandardClasses();  // a library's classes derive from the standard ones
  if (!ClassLibraries().insert(UpperCase(Name)).second) return;
  try {
    if (Register) Register();
  } catch (...) {
    ClassLibraries().erase(UpperCase(Name));
    throw;
  }
}

bool ClassLibraryRegistered(const String& Name) { return ClassLibraries().count(UpperCase(Name)) != 0; }

const TClassInfo* FindClassInfo(const String& className) {
  EnsureStandardClasses();
  auto& m = TheRegistry().byName;
  auto it = m.find(UpperCase(className));
  return it == m.end() ? nullptr : it->second;
}

const TClassInfo* FindClassInfo(std::type_index type) {
  EnsureStandardClasses();
  auto& m = TheRegistry().byType;
  auto it = m.find(type);
  return it == m.end() ? nullptr : it->second;
}

// The look-up matches the object's exact run-time type and does not try its C++ bases, so an
// unregistered descendant of a registered class needs the fallback.
const TClassInfo* ClassInfoOf(const TPersistent* instance, std::type_index fallback) {
  if (!instance) return nullptr;
  if (const TClassInfo* ci = FindClassInfo(typeid(*instance))) return ci;
  return fallback == typeid(void) ? nullptr : FindClassInfo(fallback);
}

// Looked up on each call instead of stored, so a class may register before its parent. While the
// parent is unregistered this gives null, and walks up the ancestors end here.
const TClassInfo* TClassInfo::Parent() const {
  return ParentType == typeid(void) ? nullptr : FindClassInfo(ParentType);
}

const TPropInfo* TClassInfo::FindProp(const String& name) const {
  for (const TClassInfo* c = this; c; c = c->Parent())
    for (const TPropInfo& p : c->Props)
      if (SameText(p.Name, name)) return &p;
  return nullptr;
}

const THandlerInfo* TClassInfo::FindHandler(const String& name) const {
  for (const TClassInfo* c = this; c; c = c->Parent())
    for (const THandlerInfo& h : c->Handlers)
      if (SameText(h.Name, name)) return &h;
  return nullptr;
}

// Starts from the parent's merged list: with A, B there and B, C here, the result is A, this
// class's B, C.
std::vector<const TPropInfo*> TClassInfo::AllProps() const {
  std::vector<const TPropInfo*> r;
  if (const TClassInfo* p = Parent()) r = p->AllProps();
  for (const TPropInfo& p : Props) {
    // A redeclared property (a new default) takes its ancestor's place.
    bool replaced = false;
    for (auto& q : r)
      if (SameText(q->Name, p.Name)) {
        q = &p;
        replaced = true;
      }
    if (!replaced) r.push_back(&p);
  }
  return r;
}

// Own fields come first, the reverse of AllProps, and a name declared again in a descendant is
// listed for both classes.
std::vector<const TFieldInfo*> TClassInfo::AllFields() const {
  std::vector<const TFieldInfo*> r;
  for (const TClassInfo* c = this; c; c = c->Parent())
    for (const TFieldInfo& f : c->Fields) r.push_back(&f);
  return r;
}

bool TClassInfo::InheritsFrom(const TClassInfo* other) const {
  for (const TClassInfo* c = this; c; c = c->Parent())
    if (c == other) return true;
  return false;
}

// ---- value conversions

namespace typinfo_detail {

// Fail never returns, so code after a check can rely on the kind, and ReadBoolean and ReadEnum can
// end without a return.
long long ReadInteger(const TFormValue& v, TReadContext& r) {
  if (v.Kind != TFormValue::vaInteger) r.Fail(v.Line, "integer expected");
  return v.Int;
}

long long ReadBoolean(const TFormValue& v, TReadContext& r) {
  if (v.Kind == TFormValue::vaIdent) {
    if (SameText(v.Str, "True")) return 1;
    if (SameText(v.Str, "False")) return 0;
  }
  r.Fail(v.Line, "True or False expected");
}

// The position in names is the value, so the table must follow the enumeration from 0 without
// gaps.
long long ReadEnum(const TFormValue& v, TReadContext& r, const std::vector<String>& names) {
  if (v.Kind != TFormValue::vaIdent) r.Fail(v.Line, "name expected");
  for (size_t i = 0; i < names.size(); ++i)
    if (SameText(names[i], v.Str)) return static_cast<long long>(i);
  r.Fail(v.Line, "unknown value " + v.Str);
}

// With names A, B, C the set [A, C] gives 1 | 4 = 5, and an empty set gives 0. The position is the
// shift count, so names can hold at most 64 entries.
long long ReadSet(const TFormValue& v, TReadContext& r, const std::vector<String>& names) {
  if (v.Kind != TFormValue::vaSet) r.Fail(v.Line, "set expected");
  long long bits = 0;
  for (const String& e : v.Set) {
    size_t i = 0;
    while (i < names.size() && !SameText(names[i], e)) ++i;
    if (i == names.size()) r.Fail(v.Line, "unknown set element " + e);
    bits |= 1LL << i;
  }
  return bits;
}

// The reverse of ReadSet: 5 gives A and C, in table order. Bits beyond the names are dropped.
TFormValue SetValue(long long bits, const std::vector<String>& names) {
  TFormValue v;
  v.Kind = TFormValue::vaSet;
  for (size_t i = 0; i < names.size(); ++i)
    if (bits & (1LL << i)) v.Set.push_back(names[i]);
  return v;
}

TFormValue BooleanValue(long long b) { return TFormValue::Boolean(b != 0); }

namespace {

// What the three functions of a scalar property share.
struct ScalarState {
  String Name;
  TScalarAccess Access;
  long long Default;
  FromValue From;
  ToValue To;

  long long Get(TPersistent* o) const {
    return Access.Get ? Access.Get(o, Access.Members, Name) : Access.GetBy(o, Name);
  }
  void Set(TPersistent* o, long long v) const {
    if (Access.Set)
      Access.Set(o, Access.Members, Name, v);
    else
      Access.SetBy(o, Name, v);
  }
};

}  // namespace

// The three closures share one constant ScalarState, so copying the TPropInfo into a class table
// does not copy the accessors and converters again.
TPropInfo ScalarProp(const char* name, TPropKind kind, TScalarAccess a, long long def, FromValue from, ToValue to) {
  TPropInfo p;
  p.Name = name;
  p.Kind = kind;
  auto st = std::make_shared<const ScalarState>(ScalarState{p.Name, std::move(a), def, std::move(from), std::move(to)});
  p.Read = [st](TPersistent* o, const TFormValue& v, TReadContext& r) {
    long long value = st->From(v, r);
    // Tested before the setter narrows the value: 300 for an unsigned 8-bit property fails here
    // instead of being stored as 44.
    if (st->Access.RangeChecked && (value < st->Access.Min || value > st->Access.Max))
      r.Fail(v.Line, std::to_string(value) + " is out of the range of " + st->Name);
    st->Set(o, value);
  };
  p.Write = [st](TPersistent* o, TWriteContext&) -> std::optional<TFormValue> {
    long long v = st->Get(o);
    // A property left out is not set on reading, so def has to be the value a new object starts
    // with, or the setting is lost.
    if (v == st->Default) return std::nullopt;
    return st->To(v);
  };
  p.Get = [st](TPersistent* o) { return st->To(st->Get(o)); };
  return p;
}

TPropInfo IntegerProp(const char* name, TScalarAccess a, long long def) {
  return ScalarProp(name, TPropKind::Integer, std::move(a), def, ReadInteger, TFormValue::Integer);
}

TPropInfo BooleanProp(const char* name, TScalarAccess a, long long def) {
  return ScalarProp(name, TPropKind::Boolean, std::move(a), def, ReadBoolean, BooleanValue);
}

// The closures copy names, so the caller's list may be temporary. Converting a value without a
// name, negative ones included, throws std::out_of_range from at().
TPropInfo EnumProp(const char* name, TScalarAccess a, long long def, const std::vector<String>& names) {
  return ScalarProp(
      name, TPropKind::Enumeration, std::move(a), def,
      [names](const TFormValue& v, TReadContext& r) { return ReadEnum(v, r, names); },
      [names](long long i) { return TFormValue::Ident(names.at(static_cast<size_t>(i))); });
}

TPropInfo SetProp(const char* name, TScalarAccess a, long long def, const std::vector<String>& names) {
  return ScalarProp(
      name, TPropKind::Set, std::move(a), def,
      [names](const TFormValue& v, TReadContext& r) { return ReadSet(v, r, names); },
      [names](long long b) { return SetValue(b, names); });
}

namespace {

struct TextState {
  String Name;
  TTextAccess Access;
  String Default;

  String Get(TPersistent* o) const {
    return Access.Get ? Access.Get(o, Access.Members, Name) : Access.GetBy(o, Name);
  }
};

}  // namespace

TPropInfo TextProp(const char* name, TTextAccess a, String def) {
  TPropInfo p;
  p.Name = name;
  p.Kind = TPropKind::Text;
  auto st = std::make_shared<const TextState>(TextState{p.Name, std::move(a), std::move(def)});
  p.Read = [st](TPersistent* o, const TFormValue& v, TReadContext& r) {
    if (v.Kind != TFormValue::vaString) r.Fail(v.Line, "text expected for " + st->Name);
    if (st->Access.Set)
      st->Access.Set(o, st->Access.Members, st->Name, v.Str);
    else
      st->Access.SetBy(o, st->Name, v.Str);
  };
  p.Write = [st](TPersistent* o, TWriteContext&) -> std::optional<TFormValue> {
    String s = st->Get(o);
    if (s == st->Default) return std::nullopt;
    return TFormValue::Text(s);
  };
  p.Get = [st](TPersistent* o) { return TFormValue::Text(st->Get(o)); };
  return p;
}

TPropInfo FloatProp(const char* name, TFloatAccess a, double def) {
  TPropInfo p;
  p.Name = name;
  p.Kind = TPropKind::Float;
  p.Read = [a, n = p.Name](TPersistent* o, const TFormValue& v, TReadContext& r) {
    if (v.Kind != TFormValue::vaFloat && v.Kind != TFormValue::vaInteger) r.Fail(v.Line, "number expected for " + n);
    a.Set(o, a.Members, n, v);
  };
  p.Write = [a, def, n = p.Name](TPersistent* o, TWriteContext&) -> std::optional<TFormValue> {
    double d = a.Get(o, a.Members, n);
    // Compared exactly after widening to double: a float member holding 0.1 gives about
    // 0.1000000015, which differs from a default of 0.1 and is written.
    if (d == def) return std::nullopt;
    return TFormValue::Real(d);
  };
  p.Get = [a, n = p.Name](TPersistent* o) { return TFormValue::Real(a.Get(o, a.Members, n)); };
  return p;
}

namespace {

struct RefState {
  String Name;
  TRefAccess Access;

  bool Set(TPersistent* o, TComponent* c) const {
    return Access.Set ? Access.Set(o, Access.Members, Name, c) : Access.SetBy(o, Name, c);
  }
};

}  // namespace

TPropInfo RefProp(const char* name, TRefAccess a) {
  TPropInfo p;
  p.Name = name;
  p.Kind = TPropKind::Component;
  auto st = std::make_shared<const RefState>(RefState{p.Name, std::move(a)});
  p.Read = [st](TPersistent* o, const TFormValue& v, TReadContext& r) {
    const String& n = st->Name;
    if (v.Kind != TFormValue::vaIdent) r.Fail(v.Line, "component name expected for " + n);
    // The setter checks the class too, but for a named component it runs only at fixup time; this
    // reports a wrong object while the property is being read.
    st->Access.Check(o, n);
    if (SameText(v.Str, "nil")) {
      st->Set(o, nullptr);
      return;
    }
    const TClassInfo* want = FindClassInfo(st->Access.Type);
    // The closure keeps the bare pointer o, so the object has to outlive the fixups. A null c is
    // refused here because Set would take it as a request to clear the reference and answer true.
    r.AddFixup(v.Line, v.Str, want ? want->ClassName : String("the class of ") + n,
               [st, o](TComponent* c) { return c && st->Set(o, c); });
  };
  p.Write = [st](TPersistent* o, TWriteContext& w) -> std::optional<TFormValue> {
    const TRefAccess& a = st->Access;
    TComponent* t = a.Get ? a.Get(o, a.Members, st->Name) : a.GetBy(o, st->Name);
    if (!t) return std::nullopt;
    String ref = w.ComponentRef(t);
    if (ref.empty()) return std::nullopt;
    return TFormValue::Ident(ref);
  };
  return p;
}

// Read and Write stay empty, since the sub-object's own properties do that work through Sub;
// callers have to test for this.
TPropInfo SubProp(const char* name, TPropKind kind, std::type_index type,
                  TPersistent* (*get)(TPersistent*, const TMembers&, const String& prop), TMembers members) {
  TPropInfo p;
  p.Name = name;
  p.Kind = kind;
  p.SubType = type;
  p.Sub = [get, members, n = p.Name](TPersistent* o) { return get(o, members, n); };
  return p;
}

TPropInfo CollectionProp(const char* name, TCollection* (*get)(TPersistent*, const TMembers&, const String& prop),
                         TMembers members) {
  // The leading :: is needed: the unqualified name would find this namespace's function, which
  // takes a plain function pointer, and a lambda with captures does not convert to one.
  return ::CollectionProp(name, [get, members, n = String(name)](TPersistent* o) { return get(o, members, n); });
}

TPropInfo EventProp(const char* name, TEventAccess a) {
  TPropInfo p;
  p.Name = name;
  p.Kind = TPropKind::Event;
  p.Read = [a, n = p.Name](TPersistent* o, const TFormValue& v, TReadContext& r) {
    if (v.Kind != TFormValue::vaIdent) r.Fail(v.Line, "handler name expected for " + n);
    a.Check(o, n);
    if (SameText(v.Str, "nil")) {
      a.Set(o, a.Members, n, nullptr);
      return;
    }
    // Passed to Set by pointer so that null can mean clear. The any lives only for this call, and
    // Set copies the handler out of it.
    std::any h = r.BindHandler(v.Line, v.Str);
    if (!a.Set(o, a.Members, n, &h)) r.Fail(v.Line, "handler " + v.Str + " does not fit the event " + n);
  };
  p.Write = [a, n = p.Name](TPersistent* o, TWriteContext&) -> std::optional<TFormValue> {
    const String* handler = a.HandlerName(o, a.Members, n);
    if (!handler) return std::nullopt;  // unset, or set by code
    return TFormValue::Ident(*handler);
  };
  return p;
}

TFieldInfo FieldInfo(const char* name, bool (*assign)(TComponent* root, const TMembers&, TComponent* c),
                     void (*clear)(TComponent* root, const TMembers&), TMembers members) {
  TFieldInfo f;
  f.Name = name;
  f.Assign = [assign, members](TComponent* root, TComponent* c) { return assign(root, members, c); };
  f.Clear = [clear, members](TComponent* root) { clear(root, members); };
  return f;
}

// The name travels into the bound handler, where EventProp's writer finds it again through
// HandlerName.
THandlerInfo HandlerInfo(const char* name, std::any (*bind)(TComponent* root, const TMembers&, const String& name),
                         TMembers method) {
  THandlerInfo h;
  h.Name = name;
  h.Bind = [bind, method, n = h.Name](TComponent* root) { return bind(root, method, n); };
  return h;
}

}  // namespace typinfo_detail

TPropInfo CollectionProp(const char* name, std::function<TCollection*(TPersistent*)> get) {
  TPropInfo p;
  p.Name = name;
  p.Kind = TPropKind::Collection;
  p.SubType = typeid(TCollection);
  p.Read = [get, n = p.Name](TPersistent* o, const TFormValue& v, TReadContext& r) {
    if (v.Kind != TFormValue::vaCollection) r.Fail(v.Line, "item list expected for " + n);
    TCollection* c = get(o);
    // Every BeginUpdate needs its EndUpdate, so an exception from an item is caught, the update
    // closed and the exception passed on. Old items are replaced, not merged.
    c->BeginUpdate();
    try {
      c->Clear();
      for (const TFormItem& item : v.Items) r.ReadProps(c->Add(), item.Props);
    } catch (...) {
      c->EndUpdate();
      throw;
    }
    c->EndUpdate();
  };
  p.Write = [get](TPersistent* o, TWriteContext& w) -> std::optional<TFormValue> {
    TCollection* c = get(o);
    if (!c || c->Count() == 0) return std::nullopt;
    TFormValue v;
    v.Kind = TFormValue::vaCollection;
    for (int i = 0; i < c->Count(); ++i) v.Items.push_back(TFormItem{w.WriteProps(c->Items(i)), 0});
    return v;
  };
  return p;
}

TPropInfo Custom(const char* name,
                 std::function<void(TPersistent*, const TFormValue&, TReadContext&)> read,
                 std::function<std::optional<TFormValue>(TPersistent*, TWriteContext&)> write) {
  TPropInfo p;
  p.Name = name;
  p.Kind = TPropKind::Custom;
  p.Read = std::move(read);
  p.Write = std::move(write);
  return p;
}

// ---- the classes of the core

namespace {

// The kind is tested before Clear, so a value that is not a list leaves the old texts untouched.
void ReadStrings(TPersistent* o, const TFormValue& v, TReadContext& r) {
  if (v.Kind != TFormValue::vaList) r.Fail(v.Line, "list of texts expected");
  auto& s = dynamic_cast<TStrings&>(*o);
  s.BeginUpdate();
  s.Clear();
  for (const TFormValue& e : v.List) {
    if (e.Kind != TFormValue::vaString) {
      // Fail throws, so the update is closed first; texts added before the bad one stay in the
      // list.
      s.EndUpdate();
      r.Fail(e.Line, "text expected");
    }
    s.Add(e.Str);
  }
  s.EndUpdate();
}

std::optional<TFormValue> WriteStrings(TPersistent* o, TWriteContext&) {
  auto& s = dynamic_cast<TStrings&>(*o);
  if (s.Count() == 0) return std::nullopt;
  TFormValue v;
  v.Kind = TFormValue::vaList;
  for (int i = 0; i < s.Count(); ++i) v.List.push_back(TFormValue::Text(s[i]));
  return v;
}

// These static objects register as the program starts, and sharing a unit with the registry
// functions links them in whenever those are used. A base of void means no parent.
const TRegisterClass<TComponent, void> regComponent("TComponent", {
    Int("Tag", &TComponent::Tag),
});
const TRegisterClass<TStrings, void> regStrings("TStrings", {
    Custom("Strings", ReadStrings, WriteStrings),
});
// An empty table is enough: FindProp and AllProps reach Strings through the parent.
const TRegisterClass<TStringList, TStrings> regStringList("TStringList", {});

}  // namespace
