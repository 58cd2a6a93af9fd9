#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Set.h"
#include "platform/core/TypInfo.h"

class TObject;
class TComponent;
template <class T>
class TClassInfoBuilder;

DECLARE_EXCEPTION(EClassNotFound, EFilerError);

// A named method of a class that streams can bind event properties to.
struct TMethodEntry {
  std::string Name;
  TMethod Method;  // Data is empty: the object is supplied when binding
};

// The run-time class: name, parent, factory, published properties in
// declaration order and named event handlers. One instance per class, made
// by the class's static ClassInfo().
class TClassInfo {
public:
  using TFactory = TObject* (*)(TComponent* owner);

  template <class T, class Parent>
  static TClassInfoBuilder<T> Define(std::string name);

  const std::string& ClassName() const { return FName; }
  const TClassInfo* Parent() const { return FParent; }
  bool InheritsFrom(const TClassInfo& other) const;
  // A new instance, or nullptr for abstract classes.
  TObject* Create(TComponent* owner = nullptr) const;
  bool CanCreate() const { return FFactory != nullptr; }

  // Own and inherited published properties, inherited ones first.
  const std::vector<const TPropInfo*>& Properties() const;
  // Case-insensitive lookup, own properties hiding inherited ones.
  const TPropInfo* FindProperty(std::string_view name) const;
  const TMethodEntry* FindMethod(std::string_view name) const;
  // The name of the handler whose code is `m`, or "" when the class has none.
  std::string MethodName(const TMethod& m) const;

private:
  template <class T>
  friend class TClassInfoBuilder;
  std::string FName;
  const TClassInfo* FParent = nullptr;
  TFactory FFactory = nullptr;
  std::vector<TPropInfo> FOwnProps;
  std::vector<TMethodEntry> FMethods;
  // Case-insensitive hashing of ASCII names, for lookups without a lower-case copy.
  struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
  };
  struct TNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  mutable std::once_flag FListOnce;
  mutable std::vector<const TPropInfo*> FPropList;
  mutable std::unordered_map<std::string, const TPropInfo*, TNameHash, TNameEqual> FPropIndex;
};

// Every class of the object model declares its run-time class with this.
#define DECLARE_CLASSINFO()                                           \
public:                                                               \
  static const TClassInfo& ClassInfo();                               \
  const TClassInfo& ClassType() const override { return ClassInfo(); }

class TObject {
public:
  virtual ~TObject() = default;
  static const TClassInfo& ClassInfo();
  virtual const TClassInfo& ClassType() const { return ClassInfo(); }
  const std::string& ClassName() const { return ClassType().ClassName(); }
  bool InheritsFrom(const TClassInfo& cls) const { return ClassType().InheritsFrom(cls); }
  template <class T>
  bool Is() const { return InheritsFrom(T::ClassInfo()); }
};

// dynamic_cast for a class that declares its own class info: a walk up the
// class chain instead of the run-time type search, which matters in loops.
template <class T, class From>
T* ClassCast(From* object) {
  return object && object->template Is<std::remove_const_t<T>>() ? static_cast<T*>(object) : nullptr;
}

// Class registry for streams: classes are found by name, case-insensitively.
// Registering a second class of the same name raises EFilerError.
void RegisterClass(const TClassInfo& cls);
void UnRegisterClass(const TClassInfo& cls);
const TClassInfo* GetClass(std::string_view name);
// As GetClass, but raises EClassNotFound "Class <name> not found".
const TClassInfo& FindClass(std::string_view name);

// Property accessor adaptation: how a C++ value type maps onto a property kind.
namespace typinfo_detail {

template <class T>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<TSet<E>> : std::true_type {};
template <class T>
struct IsEvent : std::false_type {};
template <class S>
struct IsEvent<TEvent<S>> : std::true_type {};

template <class V>
void Describe(TPropInfo& p) {
  if constexpr (std::is_same_v<V, bool>) {
    p.Kind = TTypeKind::tkEnumeration;
    p.EnumType = &BooleanEnumInfo();
  } else if constexpr (std::is_same_v<V, char>) {
    p.Kind = TTypeKind::tkChar;
  } else if constexpr (std::is_enum_v<V>) {
    p.Kind = TTypeKind::tkEnumeration;
    p.EnumType = &EnumInfoOf(V{});
  } else if constexpr (IsSet<V>::value) {
    p.Kind = TTypeKind::tkSet;
    p.EnumType = &EnumInfoOf(typename V::Element{});
  } else if constexpr (std::is_same_v<V, int64_t> || std::is_same_v<V, uint64_t>) {
    p.Kind = TTypeKind::tkInt64;
  } else if constexpr (std::is_integral_v<V>) {
    p.Kind = TTypeKind::tkInteger;
  } else if constexpr (std::is_floating_point_v<V>) {
    p.Kind = TTypeKind::tkFloat;
  } else if constexpr (std::is_same_v<V, std::string>) {
    p.Kind = TTypeKind::tkLString;
  } else if constexpr (std::is_pointer_v<V>) {
    p.Kind = TTypeKind::tkClass;
    p.PropClassOf = &std::remove_cv_t<std::remove_pointer_t<V>>::ClassInfo;
  } else if constexpr (std::is_same_v<V, Variant>) {
    p.Kind = TTypeKind::tkVariant;
  } else if constexpr (IsEvent<V>::value) {
    p.Kind = TTypeKind::tkMethod;
    p.MethodSignature = &typeid(typename V::Signature);
  } else {
    static_assert(sizeof(V) == 0, "unsupported published property type");
  }
}

// Reads a value of type V from `obj` in its kind's canonical form, and back.
template <class T, class V, class Get>
void BindGetter(TPropInfo& p, Get get) {
  auto self = [](const TObject* o) { return static_cast<const T*>(o); };
  if constexpr (std::is_floating_point_v<V>) {
    p.GetFloat = [=](const TObject* o) { return static_cast<long double>(get(self(o))); };
  } else if constexpr (std::is_same_v<V, std::string>) {
    p.GetStr = [=](const TObject* o) { return std::string(get(self(o))); };
  } else if constexpr (std::is_pointer_v<V>) {
    p.GetObj = [=](const TObject* o) -> TObject* { return const_cast<std::remove_cv_t<std::remove_pointer_t<V>>*>(get(self(o))); };
  } else if constexpr (std::is_same_v<V, Variant>) {
    p.GetVariant = [=](const TObject* o) { return Variant(get(self(o))); };
  } else if constexpr (IsEvent<V>::value) {
    p.GetMethod = [=](const TObject* o) { return get(self(o)).Method(); };
  } else if constexpr (IsSet<V>::value) {
    p.GetOrd = [=](const TObject* o) { return static_cast<int64_t>(get(self(o)).Bits()); };
  } else {
    p.GetOrd = [=](const TObject* o) { return static_cast<int64_t>(get(self(o))); };
  }
}

template <class T, class V, class Set>
void BindSetter(TPropInfo& p, Set set) {
  auto self = [](TObject* o) { return static_cast<T*>(o); };
  if constexpr (std::is_floating_point_v<V>) {
    p.SetFloat = [=](TObject* o, long double v) { set(self(o), static_cast<V>(v)); };
  } else if constexpr (std::is_same_v<V, std::string>) {
    p.SetStr = [=](TObject* o, const std::string& v) { set(self(o), v); };
  } else if constexpr (std::is_pointer_v<V>) {
    using C = std::remove_cv_t<std::remove_pointer_t<V>>;
    p.SetObj = [=](TObject* o, TObject* v) { set(self(o), static_cast<C*>(v)); };
  } else if constexpr (std::is_same_v<V, Variant>) {
    p.SetVariant = [=](TObject* o, const Variant& v) { set(self(o), v); };
  } else if constexpr (IsEvent<V>::value) {
    p.SetMethod = [=](TObject* o, const TMethod& m) { set(self(o), V::FromMethod(m)); };
  } else if constexpr (IsSet<V>::value) {
    p.SetOrd = [=](TObject* o, int64_t v) { set(self(o), V::FromBits(static_cast<uint64_t>(v))); };
  } else if constexpr (std::is_same_v<V, bool>) {
    p.SetOrd = [=](TObject* o, int64_t v) { set(self(o), v != 0); };
  } else {
    p.SetOrd = [=](TObject* o, int64_t v) { set(self(o), static_cast<V>(v)); };
  }
}

template <class V>
int64_t OrdinalOf(V v) {
  if constexpr (IsSet<V>::value) {
    return static_cast<int64_t>(v.Bits());
  } else {
    return static_cast<int64_t>(v);
  }
}

}  // namespace typinfo_detail

// Fills a class's metadata in declaration order; converts into the TClassInfo.
template <class T>
class TClassInfoBuilder {
public:
  TClassInfoBuilder(std::string name, const TClassInfo* parent, TClassInfo::TFactory factory) {
    FInfo->FName = std::move(name);
    FInfo->FParent = parent;
    FInfo->FFactory = factory;
  }

  // A property with a getter (`V Get() const`) and a setter (`void Set(V)` or
  // `void Set(const V&)`), or nullptr for read-only.
  template <class C, class R, class S>
  TClassInfoBuilder& Property(const char* name, R (C::*get)() const, S set) {
    static_assert(std::is_base_of_v<C, T>);
    using V = std::remove_cvref_t<R>;
    TPropInfo& p = Add<V>(name);
    typinfo_detail::BindGetter<T, V>(p, [get](const T* o) -> V { return (o->*get)(); });
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      typinfo_detail::BindSetter<T, V>(p, [set](T* o, V v) { (o->*set)(v); });
    }
    return *this;
  }
  // A property read and written straight through a field.
  template <class C, class V>
  TClassInfoBuilder& Property(const char* name, V C::*field) {
    static_assert(std::is_base_of_v<C, T>);
    TPropInfo& p = Add<V>(name);
    typinfo_detail::BindGetter<T, V>(p, [field](const T* o) -> const V& { return o->*field; });
    typinfo_detail::BindSetter<T, V>(p, [field](T* o, V v) { o->*field = std::move(v); });
    return *this;
  }
  // Events are properties of a TEvent type; the alias reads better in tables.
  template <class... Args>
  TClassInfoBuilder& Event(const char* name, Args... args) {
    return Property(name, args...);
  }
  // Default of the last property added: not stored when its value equals it.
  template <class V>
  TClassInfoBuilder& Default(V value) {
    FInfo->FOwnProps.back().Default = typinfo_detail::OrdinalOf(value);
    return *this;
  }
  // Named values of the last property added, an integer: written and read as identifiers.
  TClassInfoBuilder& Idents(TIntToIdent toIdent, TIdentToInt toInt) {
    FInfo->FOwnProps.back().IntToIdentFn = toIdent;
    FInfo->FOwnProps.back().IdentToIntFn = toInt;
    return *this;
  }
  TClassInfoBuilder& NoDefault() {
    FInfo->FOwnProps.back().NoDefault = true;
    return *this;
  }
  // Stored rule of the last property added.
  template <class C>
  TClassInfoBuilder& Stored(bool (C::*stored)() const) {
    FInfo->FOwnProps.back().StoredFn = [stored](const TObject* o) { return (static_cast<const T*>(o)->*stored)(); };
    return *this;
  }
  TClassInfoBuilder& Stored(bool stored) {
    FInfo->FOwnProps.back().StoredFn = [stored](const TObject*) { return stored; };
    return *this;
  }
  // A named method that streamed event properties may name.
  template <class C, class R, class... A>
  TClassInfoBuilder& Handler(const char* name, R (C::*method)(A...)) {
    FInfo->FMethods.push_back({name, TEvent<R(A...)>::Erase(method)});
    return *this;
  }

  // The builder is kept by its class's ClassInfo() as the one instance.
  const TClassInfo& Info() const { return *FInfo; }

private:
  template <class V>
  TPropInfo& Add(const char* name) {
    TPropInfo& p = FInfo->FOwnProps.emplace_back();
    p.Name = name;
    typinfo_detail::Describe<V>(p);
    return p;
  }
  std::shared_ptr<TClassInfo> FInfo = std::make_shared<TClassInfo>();
};

template <class T, class Parent>
TClassInfoBuilder<T> TClassInfo::Define(std::string name) {
  // The class chain follows the C++ one, so that ClassCast may rely on it.
  static_assert(std::is_base_of_v<Parent, T>);
  TFactory factory = nullptr;
  if constexpr (!std::is_abstract_v<T>) {
    if constexpr (std::is_constructible_v<T, TComponent*>) {
      factory = [](TComponent* owner) -> TObject* { return new T(owner); };
    } else if constexpr (std::is_default_constructible_v<T>) {
      factory = [](TComponent*) -> TObject* { return new T(); };
    }
  }
  return TClassInfoBuilder<T>(std::move(name), &Parent::ClassInfo(), factory);
}

// Defines T::ClassInfo() from a builder expression:
//   IMPLEMENT_CLASSINFO(TppBand, TClassInfo::Define<TppBand, TppRelative>("TppBand").Property(...))
#define IMPLEMENT_CLASSINFO(T, builder)                     \
  const TClassInfo& T::ClassInfo() {                        \
    static const auto holder = (builder);                   \
    return holder.Info();                                   \
  }
