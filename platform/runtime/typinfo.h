#pragma once
// Run-time type information for form descriptions: the class registry (class
// name -> factory) and each class's published properties, with the component
// fields and event handlers a window class binds by name.
//
// Each class registers itself next to its code, declaratively:
//
//   static const TRegisterClass<TButton, TWinControl> reg("TButton", {
//       Bool("Default", &TButton::Default, &TButton::SetDefault),
//       Event("OnClick", &TButton::OnClick),
//   });
//
// and a window class adds its components and handlers:
//
//   static const TRegisterClass<TStatusBox, TForm> reg("TStatusBox", {
//       Field("Label1", &TStatusBox::Label1),
//       Handler("FormShow", &TStatusBox::FormShow),
//   });
#include <any>
#include <cstring>
#include <limits>
#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/runtime/classes.h"
#include "platform/runtime/formfile_text.h"

class TCollection;

enum class TPropKind {
  Integer, Boolean, Float, Text, Enumeration, Set, Colour, Object, Collection, Component, Event, Custom
};

// What a property's reader may ask of the description being read.
class TReadContext {
public:
  virtual ~TReadContext() = default;
  virtual String FileName() const = 0;
  [[noreturn]] void Fail(int line, const String& message) {
    throw EReadError(FormErrorText(FileName(), line, message));
  }
  // Sets a component reference once every component exists; `assign` answers
  // false when the component found is of the wrong class.
  virtual void AddFixup(int line, const String& name, const String& wantedClass,
                        std::function<bool(TComponent*)> assign) = 0;
  // The handler of that name from the root's handler table, as an event value.
  virtual std::any BindHandler(int line, const String& name) = 0;
  // Properties of a collection item (or any sub-object) read as a block.
  virtual void ReadProps(TPersistent* instance, const std::vector<TFormProp>& props) = 0;
};

class TWriteContext {
public:
  virtual ~TWriteContext() = default;
  // How a reference to that component is written ("" when it cannot be).
  virtual String ComponentRef(TComponent* c) = 0;
  virtual std::vector<TFormProp> WriteProps(TPersistent* instance) = 0;
};

struct TPropInfo {
  String Name;
  TPropKind Kind = TPropKind::Custom;
  // Sets the property from a value of the description.
  std::function<void(TPersistent*, const TFormValue&, TReadContext&)> Read;
  // The value to write, or nothing when it is the default or not stored.
  std::function<std::optional<TFormValue>(TPersistent*, TWriteContext&)> Write;
  // Object and Collection: the sub-object whose own properties follow a dot.
  std::function<TPersistent*(TPersistent*)> Sub;
  std::type_index SubType = typeid(void);

  // Written only while this holds (ParentFont and kin); empty: always.
  std::function<bool(TPersistent*)> Stored;

  // The current value, default or not, as a description writes it (integers,
  // Booleans, enumerations, sets, colours, texts and numbers; empty for the
  // other kinds).
  std::function<TFormValue(TPersistent*)> Get;

  template <class C>
  TPropInfo&& StoredWhen(bool (C::*pred)() const) && {
    Stored = [pred](TPersistent* o) {
      auto* c = dynamic_cast<C*>(o);
      return !c || (c->*pred)();
    };
    return std::move(*this);
  }
};

struct THandlerInfo {
  String Name;
  // The handler bound to the root instance, as the std::function of its
  // signature wrapped in std::any.
  std::function<std::any(TComponent* root)> Bind;
};

struct TFieldInfo {
  String Name;
  // false when the component is of the wrong class.
  std::function<bool(TComponent* root, TComponent* c)> Assign;
  std::function<void(TComponent* root)> Clear;
};

struct TClassMember {
  TClassMember(TPropInfo p) : Prop(std::move(p)) {}
  TClassMember(THandlerInfo h) : Handler(std::move(h)) {}
  TClassMember(TFieldInfo f) : Field(std::move(f)) {}
  std::optional<TPropInfo> Prop;
  std::optional<THandlerInfo> Handler;
  std::optional<TFieldInfo> Field;
};

class TClassInfo {
public:
  String ClassName;
  std::type_index Type = typeid(void);
  std::type_index ParentType = typeid(void);
  std::function<TComponent*(TComponent* owner)> Create;  // empty: not creatable
  std::vector<TPropInfo> Props;
  std::vector<THandlerInfo> Handlers;
  std::vector<TFieldInfo> Fields;

  const TClassInfo* Parent() const;
  // Searched here, then in the ancestors.
  const TPropInfo* FindProp(const String& name) const;
  const THandlerInfo* FindHandler(const String& name) const;
  // Ancestors' properties first, in table order.
  std::vector<const TPropInfo*> AllProps() const;
  std::vector<const TFieldInfo*> AllFields() const;
  bool InheritsFrom(const TClassInfo* other) const;
};

// Registry lookups. A class registers once; a second registration of the same
// name or type is a programming error and throws.
void RegisterClassInfo(TClassInfo info);
const TClassInfo* FindClassInfo(const String& className);
const TClassInfo* FindClassInfo(std::type_index type);
// The registered class of an instance: its own, else the nearest registered
// one given by `fallback` (the static type it is known by).
const TClassInfo* ClassInfoOf(const TPersistent* instance, std::type_index fallback = typeid(void));

// The registration hook of a class library. A library registers all its
// classes from one routine and hands it here once, from a function of its own
// that the program calls at start (RegisterEcLibrary and the like). That call
// keeps the routine, and with it every class it registers, in the program
// even when a class is named only in a form description; registering in a
// static initializer instead lets the linker drop a unit nothing refers to.
// Later calls with the same name do nothing.
// A library of the layer hands in the registration of its standard classes;
// it runs before the first look-up.
void AddStandardClasses(void (*Register)());
void RegisterClassLibrary(const String& Name, void (*Register)());
bool ClassLibraryRegistered(const String& Name);

// ---- declarative helpers

template <class C, class Base>
struct TRegisterClass {
  TRegisterClass(const char* className, std::initializer_list<TClassMember> members) {
    TClassInfo info;
    info.ClassName = className;
    info.Type = typeid(C);
    if constexpr (!std::is_void_v<Base>) {
      static_assert(std::is_base_of_v<Base, C>);
      info.ParentType = typeid(Base);
    }
    if constexpr (std::is_base_of_v<TComponent, C> && !std::is_abstract_v<C> &&
                  std::is_constructible_v<C, TComponent*>)
      info.Create = [](TComponent* owner) -> TComponent* { return new C(owner); };
    for (const TClassMember& m : members) {
      if (m.Prop) info.Props.push_back(*m.Prop);
      if (m.Handler) info.Handlers.push_back(*m.Handler);
      if (m.Field) info.Fields.push_back(*m.Field);
    }
    RegisterClassInfo(std::move(info));
  }
};

namespace typinfo_detail {

template <class M> struct MemberFn;
template <class C, class R, class... A> struct MemberFn<R (C::*)(A...)> { using Class = C; using Ret = R; };
template <class C, class R, class... A> struct MemberFn<R (C::*)(A...) const> { using Class = C; using Ret = R; };

template <class C>
C& Self(TPersistent* o, const String& prop) {
  auto* c = dynamic_cast<C*>(o);
  if (!c) throw EFilerError("property " + prop + " set on an object of another class");
  return *c;
}

// The member pointers of one property (a field, or a getter and a setter), as
// plain bytes: the properties of every class and type then share one reader,
// writer and getter each, built once in typinfo.cpp, and only the two small
// functions that read these bytes back are made per class and type.
struct TMembers {
  alignas(16) unsigned char Bytes[32];
};

template <class G, class S>
struct MemberPair {
  G Get;
  S Set;
};

template <class G, class S>
TMembers Pack(G get, S set) {
  static_assert(sizeof(MemberPair<G, S>) <= sizeof(TMembers::Bytes));
  static_assert(std::is_trivially_copyable_v<G> && std::is_trivially_copyable_v<S>);
  MemberPair<G, S> pair{get, set};
  TMembers m{};
  std::memcpy(m.Bytes, &pair, sizeof pair);
  return m;
}

template <class G, class S>
MemberPair<G, S> Unpack(const TMembers& m) {
  MemberPair<G, S> pair{};
  std::memcpy(&pair, m.Bytes, sizeof pair);
  return pair;
}

template <class C, class P>
decltype(auto) GetVia(C& c, P p) {
  if constexpr (std::is_member_function_pointer_v<P>)
    return (c.*p)();
  else
    return (c.*p);
}

template <class C, class P, class V>
void SetVia(C& c, P p, const V& v) {
  if constexpr (std::is_member_function_pointer_v<P>)
    (c.*p)(v);
  else
    c.*p = v;
}

// The class a getter and setter pair works on: the more derived of the two.
template <class G, class S>
using PairClass = std::conditional_t<std::is_base_of_v<typename MemberFn<G>::Class, typename MemberFn<S>::Class>,
                                     typename MemberFn<S>::Class, typename MemberFn<G>::Class>;

// A property built by hand (reached through another object, or with an index):
// its getter and setter as functions.
template <class C, class T>
struct Access {
  std::function<T(C&)> Get;
  std::function<void(C&, const T&)> Set;
};

using ToValue = std::function<TFormValue(long long)>;
using FromValue = std::function<long long(const TFormValue&, TReadContext&)>;

// Integers, enumerations, colours and sets (bit masks or TSet) as a long long.
template <class T>
long long ToLL(const T& v) {
  if constexpr (requires { v.Bits(); })
    return static_cast<long long>(v.Bits());
  else
    return static_cast<long long>(v);
}
template <class T>
T FromLL(long long v) {
  if constexpr (requires { T::FromBits(0u); })
    return T::FromBits(static_cast<unsigned>(v));
  else
    return static_cast<T>(v);
}

// How a scalar property reaches its value, as a long long.
struct TScalarAccess {
  long long (*Get)(TPersistent*, const TMembers&, const String& prop) = nullptr;
  void (*Set)(TPersistent*, const TMembers&, const String& prop, long long) = nullptr;
  TMembers Members{};
  // Built by hand instead (Get and Set empty).
  std::function<long long(TPersistent*, const String& prop)> GetBy;
  std::function<void(TPersistent*, const String& prop, long long)> SetBy;
  // The values the property's type holds; an integer outside would wrap silently.
  bool RangeChecked = false;
  long long Min = 0, Max = 0;
};

template <class T>
void SetRange(TScalarAccess& a) {
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    a.RangeChecked = true;
    a.Min = static_cast<long long>(std::numeric_limits<T>::min());
    a.Max = std::in_range<long long>(std::numeric_limits<T>::max())
                ? static_cast<long long>(std::numeric_limits<T>::max())
                : std::numeric_limits<long long>::max();
  }
}

template <class C, class T, class G, class S>
struct ScalarVia {
  static long long Get(TPersistent* o, const TMembers& m, const String& n) {
    const T v = GetVia(Self<C>(o, n), Unpack<G, S>(m).Get);
    return ToLL(v);
  }
  static void Set(TPersistent* o, const TMembers& m, const String& n, long long v) {
    const T t = FromLL<T>(v);
    SetVia(Self<C>(o, n), Unpack<G, S>(m).Set, t);
  }
};

template <class C, class T, class G, class S>
TScalarAccess ScalarAccess(G get, S set) {
  TScalarAccess a;
  a.Get = &ScalarVia<C, T, G, S>::Get;
  a.Set = &ScalarVia<C, T, G, S>::Set;
  a.Members = Pack(get, set);
  SetRange<T>(a);
  return a;
}

long long ReadInteger(const TFormValue& v, TReadContext& r);
long long ReadBoolean(const TFormValue& v, TReadContext& r);
long long ReadEnum(const TFormValue& v, TReadContext& r, const std::vector<String>& names);
long long ReadSet(const TFormValue& v, TReadContext& r, const std::vector<String>& names);
TFormValue SetValue(long long bits, const std::vector<String>& names);
TFormValue BooleanValue(long long b);

// A property whose value converts through a long long; written when not `def`.
TPropInfo ScalarProp(const char* name, TPropKind kind, TScalarAccess a, long long def, FromValue from, ToValue to);
TPropInfo IntegerProp(const char* name, TScalarAccess a, long long def);
TPropInfo BooleanProp(const char* name, TScalarAccess a, long long def);
TPropInfo EnumProp(const char* name, TScalarAccess a, long long def, const std::vector<String>& names);
TPropInfo SetProp(const char* name, TScalarAccess a, long long def, const std::vector<String>& names);

template <class C, class T>
TPropInfo Scalar(const char* name, TPropKind kind, Access<C, T> a, T def, FromValue from, ToValue to) {
  TScalarAccess s;
  s.GetBy = [get = std::move(a.Get)](TPersistent* o, const String& n) { return ToLL(get(Self<C>(o, n))); };
  s.SetBy = [set = std::move(a.Set)](TPersistent* o, const String& n, long long v) {
    set(Self<C>(o, n), FromLL<T>(v));
  };
  SetRange<T>(s);
  return ScalarProp(name, kind, std::move(s), ToLL(def), std::move(from), std::move(to));
}

template <class Sig> struct NamedHandler;
template <class R, class... A>
struct NamedHandler<R(A...)> {
  String Name;
  void* Root = nullptr;
  R (*Invoke)(void* root, const TMembers& method, A... a) = nullptr;
  TMembers Method{};
  R operator()(A... a) const { return Invoke(Root, Method, std::forward<A>(a)...); }
};

// Texts: the same, through a String.
struct TTextAccess {
  String (*Get)(TPersistent*, const TMembers&, const String& prop) = nullptr;
  void (*Set)(TPersistent*, const TMembers&, const String& prop, const String&) = nullptr;
  TMembers Members{};
  std::function<String(TPersistent*, const String& prop)> GetBy;
  std::function<void(TPersistent*, const String& prop, const String&)> SetBy;
};

template <class C, class T, class G, class S>
struct TextVia {
  static String Get(TPersistent* o, const TMembers& m, const String& n) {
    return GetVia(Self<C>(o, n), Unpack<G, S>(m).Get);
  }
  static void Set(TPersistent* o, const TMembers& m, const String& n, const String& v) {
    const T& t = v;
    SetVia(Self<C>(o, n), Unpack<G, S>(m).Set, t);
  }
};

TPropInfo TextProp(const char* name, TTextAccess a, String def);

template <class C, class T, class G, class S>
TPropInfo TextProp(const char* name, G get, S set, String def) {
  TTextAccess a;
  a.Get = &TextVia<C, T, G, S>::Get;
  a.Set = &TextVia<C, T, G, S>::Set;
  a.Members = Pack(get, set);
  return TextProp(name, std::move(a), std::move(def));
}

template <class C, class T>
TPropInfo TextProp(const char* name, Access<C, T> a, String def) {
  TTextAccess t;
  t.GetBy = [get = std::move(a.Get)](TPersistent* o, const String& n) -> String { return get(Self<C>(o, n)); };
  t.SetBy = [set = std::move(a.Set)](TPersistent* o, const String& n, const String& v) {
    const T& value = v;
    set(Self<C>(o, n), value);
  };
  return TextProp(name, std::move(t), std::move(def));
}

// Numbers: read from a number or an integer, as the type holds them.
struct TFloatAccess {
  double (*Get)(TPersistent*, const TMembers&, const String& prop) = nullptr;
  void (*Set)(TPersistent*, const TMembers&, const String& prop, const TFormValue&) = nullptr;
  TMembers Members{};
};

template <class C, class T, class G, class S>
struct FloatVia {
  static double Get(TPersistent* o, const TMembers& m, const String& n) {
    return static_cast<double>(GetVia(Self<C>(o, n), Unpack<G, S>(m).Get));
  }
  static void Set(TPersistent* o, const TMembers& m, const String& n, const TFormValue& v) {
    C& c = Self<C>(o, n);
    const T t = v.Kind == TFormValue::vaFloat ? static_cast<T>(v.Float) : static_cast<T>(v.Int);
    SetVia(c, Unpack<G, S>(m).Set, t);
  }
};

TPropInfo FloatProp(const char* name, TFloatAccess a, double def);

template <class C, class T, class G, class S>
TPropInfo FloatProp(const char* name, G get, S set, double def) {
  return FloatProp(name, TFloatAccess{&FloatVia<C, T, G, S>::Get, &FloatVia<C, T, G, S>::Set, Pack(get, set)}, def);
}

// Component references.
struct TRefAccess {
  std::type_index Type = typeid(void);  // the class the reference holds
  void (*Check)(TPersistent*, const String& prop) = nullptr;
  TComponent* (*Get)(TPersistent*, const TMembers&, const String& prop) = nullptr;
  // false when `c` is not of the class the property holds; nullptr clears it.
  bool (*Set)(TPersistent*, const TMembers&, const String& prop, TComponent* c) = nullptr;
  TMembers Members{};
  std::function<TComponent*(TPersistent*, const String& prop)> GetBy;
  std::function<bool(TPersistent*, const String& prop, TComponent*)> SetBy;
};

template <class C>
void CheckSelf(TPersistent* o, const String& n) {
  Self<C>(o, n);
}

template <class C, class T, class G, class S>
struct RefVia {
  static TComponent* Get(TPersistent* o, const TMembers& m, const String& n) {
    T* t = GetVia(Self<C>(o, n), Unpack<G, S>(m).Get);
    return t;
  }
  static bool Set(TPersistent* o, const TMembers& m, const String& n, TComponent* c) {
    T* t = nullptr;
    if (c && !(t = dynamic_cast<T*>(c))) return false;
    SetVia(Self<C>(o, n), Unpack<G, S>(m).Set, t);
    return true;
  }
};

TPropInfo RefProp(const char* name, TRefAccess a);

template <class C, class T, class G, class S>
TPropInfo RefProp(const char* name, G get, S set) {
  static_assert(std::is_base_of_v<TComponent, T>);
  TRefAccess a;
  a.Type = typeid(T);
  a.Check = &CheckSelf<C>;
  a.Get = &RefVia<C, T, G, S>::Get;
  a.Set = &RefVia<C, T, G, S>::Set;
  a.Members = Pack(get, set);
  return RefProp(name, std::move(a));
}

template <class C, class T>
TPropInfo RefProp(const char* name, Access<C, T*> a) {
  static_assert(std::is_base_of_v<TComponent, T>);
  TRefAccess r;
  r.Type = typeid(T);
  r.Check = &CheckSelf<C>;
  r.GetBy = [get = std::move(a.Get)](TPersistent* o, const String& n) -> TComponent* { return get(Self<C>(o, n)); };
  r.SetBy = [set = std::move(a.Set)](TPersistent* o, const String& n, TComponent* c) {
    T* t = nullptr;
    if (c && !(t = dynamic_cast<T*>(c))) return false;
    set(Self<C>(o, n), t);
    return true;
  };
  return RefProp(name, std::move(r));
}

// Owned sub-objects.
TPropInfo SubProp(const char* name, TPropKind kind, std::type_index type,
                  TPersistent* (*get)(TPersistent*, const TMembers&, const String& prop), TMembers members);

template <class C, class T, class G>
struct SubVia {
  static TPersistent* Get(TPersistent* o, const TMembers& m, const String& n) {
    T* t = GetVia(Self<C>(o, n), Unpack<G, G>(m).Get);
    return t;
  }
};

template <class C, class T, class G>
  requires std::is_member_pointer_v<G>
TPropInfo SubProp(const char* name, TPropKind kind, G get) {
  static_assert(std::is_base_of_v<TPersistent, T>);
  return SubProp(name, kind, typeid(T), &SubVia<C, T, G>::Get, Pack(get, get));
}

template <class C, class T>
TPropInfo SubProp(const char* name, TPropKind kind, std::function<T*(C&)> get) {
  static_assert(std::is_base_of_v<TPersistent, T>);
  TPropInfo p;
  p.Name = name;
  p.Kind = kind;
  p.SubType = typeid(T);
  p.Sub = [get, n = p.Name](TPersistent* o) -> TPersistent* { return get(Self<C>(o, n)); };
  return p;
}

TPropInfo CollectionProp(const char* name, TCollection* (*get)(TPersistent*, const TMembers&, const String& prop),
                         TMembers members);

template <class C, class G>
TCollection* CollectionVia(TPersistent* o, const TMembers& m, const String& n) {
  return (Self<C>(o, n).*Unpack<G, G>(m).Get)();
}

// Events: setting from a bound handler and the handler's name.
struct TEventAccess {
  void (*Check)(TPersistent*, const String& prop) = nullptr;
  // false when the handler is not of the event's type; nullptr clears it.
  bool (*Set)(TPersistent*, const TMembers&, const String& prop, const std::any* handler) = nullptr;
  // The name of the handler the description bound, or nullptr.
  const String* (*HandlerName)(TPersistent*, const TMembers&, const String& prop) = nullptr;
  TMembers Members{};
};

template <class C, class F>
struct EventVia;
template <class C, class R, class... A>
struct EventVia<C, std::function<R(A...)>> {
  using F = std::function<R(A...)>;
  static bool Set(TPersistent* o, const TMembers& m, const String& n, const std::any* h) {
    C& self = Self<C>(o, n);
    F C::*field = Unpack<F C::*, F C::*>(m).Get;
    if (!h) {
      self.*field = nullptr;
      return true;
    }
    const F* f = std::any_cast<F>(h);
    if (!f) return false;
    self.*field = *f;
    return true;
  }
  static const String* HandlerName(TPersistent* o, const TMembers& m, const String& n) {
    const F& f = Self<C>(o, n).*Unpack<F C::*, F C::*>(m).Get;
    const NamedHandler<R(A...)>* named = f.template target<NamedHandler<R(A...)>>();
    return named ? &named->Name : nullptr;
  }
};

TPropInfo EventProp(const char* name, TEventAccess a);

TFieldInfo FieldInfo(const char* name, bool (*assign)(TComponent* root, const TMembers&, TComponent* c),
                     void (*clear)(TComponent* root, const TMembers&), TMembers members);

template <class C, class T>
struct FieldVia {
  static bool Assign(TComponent* root, const TMembers& m, TComponent* c) {
    T* t = dynamic_cast<T*>(c);
    if (!t) return false;
    dynamic_cast<C&>(*root).*Unpack<T* C::*, T* C::*>(m).Get = t;
    return true;
  }
  static void Clear(TComponent* root, const TMembers& m) {
    if (auto* r = dynamic_cast<C*>(root)) r->*Unpack<T* C::*, T* C::*>(m).Get = nullptr;
  }
};

THandlerInfo HandlerInfo(const char* name, std::any (*bind)(TComponent* root, const TMembers&, const String& name),
                         TMembers method);

template <class C, class M>
struct HandlerVia;
template <class C, class R, class... A>
struct HandlerVia<C, R (C::*)(A...)> {
  using M = R (C::*)(A...);
  static R Invoke(void* root, const TMembers& m, A... a) {
    C* self = static_cast<C*>(root);
    return (self->*Unpack<M, M>(m).Get)(std::forward<A>(a)...);
  }
  static std::any Bind(TComponent* root, const TMembers& m, const String& n) {
    C* self = &dynamic_cast<C&>(*root);
    NamedHandler<R(A...)> h{n, self, &Invoke, m};
    return std::function<R(A...)>(std::move(h));
  }
};

}  // namespace typinfo_detail

using TNames = std::vector<String>;

// Integers (any integral type). Written when not `def`.
template <class C, class T>
TPropInfo Int(const char* name, T C::*field, std::type_identity_t<T> def = T{}) {
  using namespace typinfo_detail;
  return IntegerProp(name, ScalarAccess<C, T>(field, field), ToLL(def));
}
template <class G, class S, class T = std::decay_t<typename typinfo_detail::MemberFn<G>::Ret>>
  requires std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<S>
TPropInfo Int(const char* name, G get, S set, std::type_identity_t<T> def = T{}) {
  using namespace typinfo_detail;
  return IntegerProp(name, ScalarAccess<PairClass<G, S>, T>(get, set), ToLL(def));
}

template <class C>
TPropInfo Bool(const char* name, bool C::*field, bool def = false) {
  using namespace typinfo_detail;
  return BooleanProp(name, ScalarAccess<C, bool>(field, field), def);
}
template <class G, class S>
  requires std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<S>
TPropInfo Bool(const char* name, G get, S set, bool def = false) {
  using namespace typinfo_detail;
  return BooleanProp(name, ScalarAccess<PairClass<G, S>, std::decay_t<typename MemberFn<G>::Ret>>(get, set), def);
}

template <class C>
TPropInfo Text(const char* name, String C::*field, String def = String()) {
  return typinfo_detail::TextProp<C, String>(name, field, field, std::move(def));
}
template <class G, class S>
  requires std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<S>
TPropInfo Text(const char* name, G get, S set, String def = String()) {
  using namespace typinfo_detail;
  return TextProp<PairClass<G, S>, std::decay_t<typename MemberFn<G>::Ret>>(name, get, set, std::move(def));
}

template <class C, class T>
TPropInfo Float(const char* name, T C::*field, double def = 0) {
  return typinfo_detail::FloatProp<C, T>(name, field, field, def);
}
template <class G, class S>
  requires std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<S>
TPropInfo Float(const char* name, G get, S set, double def = 0) {
  using namespace typinfo_detail;
  return FloatProp<PairClass<G, S>, std::decay_t<typename MemberFn<G>::Ret>>(name, get, set, def);
}

// Enumerations by name: names[i] is the value i.
template <class C, class T>
TPropInfo Enum(const char* name, T C::*field, const TNames& names, std::type_identity_t<T> def = T{}) {
  using namespace typinfo_detail;
  return EnumProp(name, ScalarAccess<C, T>(field, field), ToLL(def), names);
}
template <class G, class S, class T = std::decay_t<typename typinfo_detail::MemberFn<G>::Ret>>
  requires std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<S>
TPropInfo Enum(const char* name, G get, S set, const TNames& names, std::type_identity_t<T> def = T{}) {
  using namespace typinfo_detail;
  return EnumProp(name, ScalarAccess<PairClass<G, S>, T>(get, set), ToLL(def), names);
}

// Sets as bit masks: names[i] is bit i.
template <class C, class T>
TPropInfo Set(const char* name, T C::*field, const TNames& names, std::type_identity_t<T> def = T{}) {
  using namespace typinfo_detail;
  return SetProp(name, ScalarAccess<C, T>(field, field), ToLL(def), names);
}
template <class G, class S, class T = std::decay_t<typename typinfo_detail::MemberFn<G>::Ret>>
  requires std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<S>
TPropInfo Set(const char* name, G get, S set, const TNames& names, std::type_identity_t<T> def = T{}) {
  using namespace typinfo_detail;
  return SetProp(name, ScalarAccess<PairClass<G, S>, T>(get, set), ToLL(def), names);
}

// A reference to another component, resolved after all exist.
template <class C, class T>
TPropInfo Ref(const char* name, T* C::*field) {
  return typinfo_detail::RefProp<C, T>(name, field, field);
}
template <class G, class S>
  requires std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<S>
TPropInfo Ref(const char* name, G get, S set) {
  using namespace typinfo_detail;
  using P = std::decay_t<typename MemberFn<G>::Ret>;
  return RefProp<PairClass<G, S>, std::remove_pointer_t<P>>(name, get, set);
}

// An owned sub-object (a font, a string list, a pen) whose properties are
// written with the property's name and a dot before theirs.
template <class G>
  requires std::is_member_function_pointer_v<G>
TPropInfo Object(const char* name, G get) {
  using C = typename typinfo_detail::MemberFn<G>::Class;
  using T = std::remove_pointer_t<std::decay_t<typename typinfo_detail::MemberFn<G>::Ret>>;
  return typinfo_detail::SubProp<C, T>(name, TPropKind::Object, get);
}
template <class C, class T>
TPropInfo Object(const char* name, T* C::*field) {
  return typinfo_detail::SubProp<C, T>(name, TPropKind::Object, field);
}

// A collection of items, written as < item ... end >.
TPropInfo CollectionProp(const char* name, std::function<TCollection*(TPersistent*)> get);
template <class G>
  requires std::is_member_function_pointer_v<G>
TPropInfo Collection(const char* name, G get) {
  using C = typename typinfo_detail::MemberFn<G>::Class;
  using namespace typinfo_detail;
  return CollectionProp(name, &CollectionVia<C, G>, Pack(get, get));
}

// An event (a std::function member) bound to a handler of the root by name.
template <class C, class R, class... A>
TPropInfo Event(const char* name, std::function<R(A...)> C::*field) {
  using namespace typinfo_detail;
  using V = EventVia<C, std::function<R(A...)>>;
  return EventProp(name, TEventAccess{&CheckSelf<C>, &V::Set, &V::HandlerName, Pack(field, field)});
}

// A window's component field, bound to the component of that name.
template <class C, class T>
TFieldInfo Field(const char* name, T* C::*field) {
  using namespace typinfo_detail;
  return FieldInfo(name, &FieldVia<C, T>::Assign, &FieldVia<C, T>::Clear, Pack(field, field));
}

// A window's event handler, found by name from its description.
template <class C, class R, class... A>
THandlerInfo Handler(const char* name, R (C::*method)(A...)) {
  using namespace typinfo_detail;
  return HandlerInfo(name, &HandlerVia<C, R (C::*)(A...)>::Bind, Pack(method, method));
}

// Anything else: its own reader and writer.
TPropInfo Custom(const char* name,
                 std::function<void(TPersistent*, const TFormValue&, TReadContext&)> read,
                 std::function<std::optional<TFormValue>(TPersistent*, TWriteContext&)> write);
