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

template <class C, class T>
struct Access {
  std::function<T(C&)> Get;
  std::function<void(C&, const T&)> Set;
};

template <class C, class T>
Access<C, T> FieldAccess(T C::*field) {
  return {[field](C& c) { return c.*field; }, [field](C& c, const T& v) { c.*field = v; }};
}

template <class G, class S>
auto MethodAccess(G get, S set) {
  using CG = typename MemberFn<G>::Class;
  using CS = typename MemberFn<S>::Class;
  using C = std::conditional_t<std::is_base_of_v<CG, CS>, CS, CG>;
  using T = std::decay_t<typename MemberFn<G>::Ret>;
  return Access<C, T>{[get](C& c) -> T { return (c.*get)(); },
                      [set](C& c, const T& v) { (c.*set)(v); }};
}

template <class C>
C& Self(TPersistent* o, const String& prop) {
  auto* c = dynamic_cast<C*>(o);
  if (!c) throw EFilerError("property " + prop + " set on an object of another class");
  return *c;
}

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

// A property whose value converts through a long long.
template <class C, class T>
TPropInfo Scalar(const char* name, TPropKind kind, Access<C, T> a, T def, FromValue from, ToValue to) {
  TPropInfo p;
  p.Name = name;
  p.Kind = kind;
  p.Read = [a, from, n = p.Name](TPersistent* o, const TFormValue& v, TReadContext& r) {
    long long value = from(v, r);
    // An integer the property cannot hold would wrap silently.
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
      if (!std::in_range<T>(value)) r.Fail(v.Line, std::to_string(value) + " is out of the range of " + n);
    }
    a.Set(Self<C>(o, n), FromLL<T>(value));
  };
  p.Write = [a, def, to, n = p.Name](TPersistent* o, TWriteContext&) -> std::optional<TFormValue> {
    T v = a.Get(Self<C>(o, n));
    if (v == def) return std::nullopt;
    return to(ToLL(v));
  };
  p.Get = [a, to, n = p.Name](TPersistent* o) { return to(ToLL(a.Get(Self<C>(o, n)))); };
  return p;
}

long long ReadInteger(const TFormValue& v, TReadContext& r);
long long ReadBoolean(const TFormValue& v, TReadContext& r);
long long ReadEnum(const TFormValue& v, TReadContext& r, const std::vector<String>& names);
long long ReadSet(const TFormValue& v, TReadContext& r, const std::vector<String>& names);
TFormValue SetValue(long long bits, const std::vector<String>& names);

template <class Sig> struct NamedHandler;
template <class R, class... A>
struct NamedHandler<R(A...)> {
  String Name;
  std::function<R(A...)> Call;
  R operator()(A... a) const { return Call(std::forward<A>(a)...); }
};

template <class C, class T>
TPropInfo TextProp(const char* name, Access<C, T> a, String def) {
  TPropInfo p;
  p.Name = name;
  p.Kind = TPropKind::Text;
  p.Read = [a, n = p.Name](TPersistent* o, const TFormValue& v, TReadContext& r) {
    if (v.Kind != TFormValue::vaString) r.Fail(v.Line, "text expected for " + n);
    a.Set(Self<C>(o, n), v.Str);
  };
  p.Write = [a, def, n = p.Name](TPersistent* o, TWriteContext&) -> std::optional<TFormValue> {
    String s = a.Get(Self<C>(o, n));
    if (s == def) return std::nullopt;
    return TFormValue::Text(s);
  };
  p.Get = [a, n = p.Name](TPersistent* o) { return TFormValue::Text(a.Get(Self<C>(o, n))); };
  return p;
}

template <class C, class T>
TPropInfo FloatProp(const char* name, Access<C, T> a, double def) {
  TPropInfo p;
  p.Name = name;
  p.Kind = TPropKind::Float;
  p.Read = [a, n = p.Name](TPersistent* o, const TFormValue& v, TReadContext& r) {
    if (v.Kind == TFormValue::vaFloat)
      a.Set(Self<C>(o, n), static_cast<T>(v.Float));
    else if (v.Kind == TFormValue::vaInteger)
      a.Set(Self<C>(o, n), static_cast<T>(v.Int));
    else
      r.Fail(v.Line, "number expected for " + n);
  };
  p.Write = [a, def, n = p.Name](TPersistent* o, TWriteContext&) -> std::optional<TFormValue> {
    double d = static_cast<double>(a.Get(Self<C>(o, n)));
    if (d == def) return std::nullopt;
    return TFormValue::Real(d);
  };
  p.Get = [a, n = p.Name](TPersistent* o) { return TFormValue::Real(static_cast<double>(a.Get(Self<C>(o, n)))); };
  return p;
}

template <class C, class T>
TPropInfo RefProp(const char* name, Access<C, T*> a) {
  static_assert(std::is_base_of_v<TComponent, T>);
  TPropInfo p;
  p.Name = name;
  p.Kind = TPropKind::Component;
  p.Read = [a, n = p.Name](TPersistent* o, const TFormValue& v, TReadContext& r) {
    if (v.Kind != TFormValue::vaIdent) r.Fail(v.Line, "component name expected for " + n);
    C& self = Self<C>(o, n);
    if (SameText(v.Str, "nil")) {
      a.Set(self, nullptr);
      return;
    }
    const TClassInfo* want = FindClassInfo(typeid(T));
    r.AddFixup(v.Line, v.Str, want ? want->ClassName : String("the class of ") + n,
               [a, &self](TComponent* c) {
                 T* t = dynamic_cast<T*>(c);
                 if (!t) return false;
                 a.Set(self, t);
                 return true;
               });
  };
  p.Write = [a, n = p.Name](TPersistent* o, TWriteContext& w) -> std::optional<TFormValue> {
    T* t = a.Get(Self<C>(o, n));
    if (!t) return std::nullopt;
    String ref = w.ComponentRef(t);
    if (ref.empty()) return std::nullopt;
    return TFormValue::Ident(ref);
  };
  return p;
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

}  // namespace typinfo_detail

using TNames = std::vector<String>;

// Integers (any integral type). Written when not `def`.
template <class C, class T>
TPropInfo Int(const char* name, T C::*field, std::type_identity_t<T> def = T{}) {
  using namespace typinfo_detail;
  return Scalar<C, T>(name, TPropKind::Integer, FieldAccess(field), def, ReadInteger, TFormValue::Integer);
}
template <class G, class S, class T = std::decay_t<typename typinfo_detail::MemberFn<G>::Ret>>
  requires std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<S>
TPropInfo Int(const char* name, G get, S set, std::type_identity_t<T> def = T{}) {
  using namespace typinfo_detail;
  return Scalar(name, TPropKind::Integer, MethodAccess(get, set), def, ReadInteger, TFormValue::Integer);
}

template <class C>
TPropInfo Bool(const char* name, bool C::*field, bool def = false) {
  using namespace typinfo_detail;
  return Scalar<C, bool>(name, TPropKind::Boolean, FieldAccess(field), def, ReadBoolean,
                         [](long long b) { return TFormValue::Boolean(b != 0); });
}
template <class G, class S>
  requires std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<S>
TPropInfo Bool(const char* name, G get, S set, bool def = false) {
  using namespace typinfo_detail;
  return Scalar(name, TPropKind::Boolean, MethodAccess(get, set), def, ReadBoolean,
                [](long long b) { return TFormValue::Boolean(b != 0); });
}

template <class C>
TPropInfo Text(const char* name, String C::*field, String def = String()) {
  return typinfo_detail::TextProp(name, typinfo_detail::FieldAccess(field), def);
}
template <class G, class S>
  requires std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<S>
TPropInfo Text(const char* name, G get, S set, String def = String()) {
  return typinfo_detail::TextProp(name, typinfo_detail::MethodAccess(get, set), def);
}

template <class C, class T>
TPropInfo Float(const char* name, T C::*field, double def = 0) {
  return typinfo_detail::FloatProp(name, typinfo_detail::FieldAccess(field), def);
}
template <class G, class S>
  requires std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<S>
TPropInfo Float(const char* name, G get, S set, double def = 0) {
  return typinfo_detail::FloatProp(name, typinfo_detail::MethodAccess(get, set), def);
}

// Enumerations by name: names[i] is the value i.
template <class C, class T>
TPropInfo Enum(const char* name, T C::*field, const TNames& names, std::type_identity_t<T> def = T{}) {
  using namespace typinfo_detail;
  return Scalar<C, T>(name, TPropKind::Enumeration, FieldAccess(field), def,
                      [names](const TFormValue& v, TReadContext& r) { return ReadEnum(v, r, names); },
                      [names](long long i) { return TFormValue::Ident(names.at(static_cast<size_t>(i))); });
}
template <class G, class S, class T = std::decay_t<typename typinfo_detail::MemberFn<G>::Ret>>
  requires std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<S>
TPropInfo Enum(const char* name, G get, S set, const TNames& names, std::type_identity_t<T> def = T{}) {
  using namespace typinfo_detail;
  return Scalar(name, TPropKind::Enumeration, MethodAccess(get, set), def,
                [names](const TFormValue& v, TReadContext& r) { return ReadEnum(v, r, names); },
                [names](long long i) { return TFormValue::Ident(names.at(static_cast<size_t>(i))); });
}

// Sets as bit masks: names[i] is bit i.
template <class C, class T>
TPropInfo Set(const char* name, T C::*field, const TNames& names, std::type_identity_t<T> def = T{}) {
  using namespace typinfo_detail;
  return Scalar<C, T>(name, TPropKind::Set, FieldAccess(field), def,
                      [names](const TFormValue& v, TReadContext& r) { return ReadSet(v, r, names); },
                      [names](long long b) { return SetValue(b, names); });
}
template <class G, class S, class T = std::decay_t<typename typinfo_detail::MemberFn<G>::Ret>>
  requires std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<S>
TPropInfo Set(const char* name, G get, S set, const TNames& names, std::type_identity_t<T> def = T{}) {
  using namespace typinfo_detail;
  return Scalar(name, TPropKind::Set, MethodAccess(get, set), def,
                [names](const TFormValue& v, TReadContext& r) { return ReadSet(v, r, names); },
                [names](long long b) { return SetValue(b, names); });
}

// A reference to another component, resolved after all exist.
template <class C, class T>
TPropInfo Ref(const char* name, T* C::*field) {
  return typinfo_detail::RefProp(name, typinfo_detail::FieldAccess(field));
}
template <class G, class S>
  requires std::is_member_function_pointer_v<G> && std::is_member_function_pointer_v<S>
TPropInfo Ref(const char* name, G get, S set) {
  return typinfo_detail::RefProp(name, typinfo_detail::MethodAccess(get, set));
}

// An owned sub-object (a font, a string list, a pen) whose properties are
// written with the property's name and a dot before theirs.
template <class G>
  requires std::is_member_function_pointer_v<G>
TPropInfo Object(const char* name, G get) {
  using C = typename typinfo_detail::MemberFn<G>::Class;
  using T = std::remove_pointer_t<std::decay_t<typename typinfo_detail::MemberFn<G>::Ret>>;
  return typinfo_detail::SubProp<C, T>(name, TPropKind::Object, [get](C& c) { return (c.*get)(); });
}
template <class C, class T>
TPropInfo Object(const char* name, T* C::*field) {
  return typinfo_detail::SubProp<C, T>(name, TPropKind::Object, [field](C& c) { return c.*field; });
}

// A collection of items, written as < item ... end >.
TPropInfo CollectionProp(const char* name, std::function<TCollection*(TPersistent*)> get);
template <class G>
  requires std::is_member_function_pointer_v<G>
TPropInfo Collection(const char* name, G get) {
  using C = typename typinfo_detail::MemberFn<G>::Class;
  return CollectionProp(name, [get, n = String(name)](TPersistent* o) -> TCollection* {
    return (typinfo_detail::Self<C>(o, n).*get)();
  });
}

// An event (a std::function member) bound to a handler of the root by name.
template <class C, class R, class... A>
TPropInfo Event(const char* name, std::function<R(A...)> C::*field) {
  using F = std::function<R(A...)>;
  using N = typinfo_detail::NamedHandler<R(A...)>;
  TPropInfo p;
  p.Name = name;
  p.Kind = TPropKind::Event;
  p.Read = [field, n = p.Name](TPersistent* o, const TFormValue& v, TReadContext& r) {
    if (v.Kind != TFormValue::vaIdent) r.Fail(v.Line, "handler name expected for " + n);
    C& self = typinfo_detail::Self<C>(o, n);
    if (SameText(v.Str, "nil")) {
      self.*field = nullptr;
      return;
    }
    std::any h = r.BindHandler(v.Line, v.Str);
    const F* f = std::any_cast<F>(&h);
    if (!f) r.Fail(v.Line, "handler " + v.Str + " does not fit the event " + n);
    self.*field = *f;
  };
  p.Write = [field, n = p.Name](TPersistent* o, TWriteContext&) -> std::optional<TFormValue> {
    const F& f = typinfo_detail::Self<C>(o, n).*field;
    const N* named = f.template target<N>();
    if (!named) return std::nullopt;  // unset, or set by code
    return TFormValue::Ident(named->Name);
  };
  return p;
}

// A window's component field, bound to the component of that name.
template <class C, class T>
TFieldInfo Field(const char* name, T* C::*field) {
  TFieldInfo f;
  f.Name = name;
  f.Assign = [field](TComponent* root, TComponent* c) {
    T* t = dynamic_cast<T*>(c);
    if (!t) return false;
    dynamic_cast<C&>(*root).*field = t;
    return true;
  };
  f.Clear = [field](TComponent* root) {
    if (auto* r = dynamic_cast<C*>(root)) r->*field = nullptr;
  };
  return f;
}

// A window's event handler, found by name from its description.
template <class C, class R, class... A>
THandlerInfo Handler(const char* name, R (C::*method)(A...)) {
  THandlerInfo h;
  h.Name = name;
  h.Bind = [method, n = h.Name](TComponent* root) -> std::any {
    C* self = &dynamic_cast<C&>(*root);
    return std::function<R(A...)>(typinfo_detail::NamedHandler<R(A...)>{
        n, [self, method](A... a) -> R { return (self->*method)(std::forward<A>(a)...); }});
  };
  return h;
}

// Anything else: its own reader and writer.
TPropInfo Custom(const char* name,
                 std::function<void(TPersistent*, const TFormValue&, TReadContext&)> read,
                 std::function<std::optional<TFormValue>(TPersistent*, TWriteContext&)> write);
