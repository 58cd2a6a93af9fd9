#pragma once
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/StringList.h"
#include "report/model/ppEvents.h"
#include "script/ppRTTI.h"

// Adapters as tables: each adapter lists its own members once, as
// descriptors with typed accessors, and one template answers the nine
// adapter operations from the table, handing every other name to the
// parent adapter. Builders below deduce a member's data type from the C++
// type its accessor returns, so a table row is the member's name and the
// calls that read, write or invoke it.

enum class TraMemberKind { mkProperty, mkMethod, mkIndexed, mkEvent };

struct TraParamSpec {
  std::string Name;
  TraDataType DataType = TraDataType::daUnknown;
  const TClassInfo* ClassType = nullptr;
  std::string EnumTypeName;
  bool IsConst = false;
  bool IsVar = false;
};

// One member an adapter answers for.
struct TraAdapterMember {
  using TReadFn = std::function<void(TObject*, TraValueBuffer&)>;
  // False when the value does not fit (an object of another class).
  using TWriteFn = std::function<bool(TObject*, const TraValueBuffer&)>;
  // False hands the call to the parent adapter.
  using TInvokeFn = std::function<bool(TObject*, bool isGet, TraParamList&)>;

  std::string Name;
  TraMemberKind Kind = TraMemberKind::mkProperty;
  TraDataType DataType = TraDataType::daUnknown;  // properties
  const TClassInfo* ClassType = nullptr;          // daClass properties
  std::string EnumTypeName;                       // daEnum properties
  bool ReadOnly = false;                          // as described to scripts
  TReadFn Read;                                   // none: the parent adapter reads
  TWriteFn Write;                                 // none: the parent adapter writes
  std::vector<TraParamSpec> Params;               // methods and indexed properties, "Result" last
  TInvokeFn Invoke;                               // none: described only
  TppEventID EventID{};                           // events
  bool InvokeOnly = false;                        // performs a member the parent adapter describes

  // Described read-only although this adapter writes it ("read-only; written").
  TraAdapterMember&& Described(bool readOnly) && {
    ReadOnly = readOnly;
    return std::move(*this);
  }
  // Another data type of the same slot (dates in a double, an object parameter).
  TraAdapterMember&& As(TraDataType dataType) && {
    DataType = dataType;
    return std::move(*this);
  }
  // Parameter `index` is of a registered enumeration type the method takes as an integer.
  TraAdapterMember&& ParamEnum(size_t index, std::string enumTypeName) && {
    Params.at(index).DataType = TraDataType::daEnum;
    Params.at(index).EnumTypeName = std::move(enumTypeName);
    return std::move(*this);
  }
  // Performed here, described and listed by the parent adapter (a constructor).
  TraAdapterMember&& PerformedOnly() && {
    InvokeOnly = true;
    return std::move(*this);
  }
  // Described, but performed by no adapter: a call answers false.
  TraAdapterMember&& WithoutInvoke() && {
    Invoke = nullptr;
    return std::move(*this);
  }
  // Described read-write, but no adapter of the chain writes it.
  TraAdapterMember&& NotWritten() && {
    ReadOnly = false;
    Write = nullptr;
    return std::move(*this);
  }
};

// An adapter's own members, the names it appends to the member list, and the
// event names it removes from the inherited event list.
class TraAdapterTable {
public:
  TraAdapterTable(std::vector<TraAdapterMember> members, std::vector<std::string> listed = {});
  // The member an empty name addresses.
  TraAdapterTable& DefaultMember(std::string name);
  // Listed names go before the inherited ones.
  TraAdapterTable& ListFirst();
  TraAdapterTable& RemoveEvent(std::string name);

  // The first own member of that name (case-insensitive), or nullptr.
  const TraAdapterMember* Find(std::string_view name) const;
  void AppendListed(TraPropList& list) const;
  bool ListsFirst() const { return FListFirst; }
  void RemoveEvents(TraPropList& list) const;
  const std::vector<TraAdapterMember>& Members() const { return FMembers; }

  static void Describe(const TraAdapterMember& member, TraMemberInfo& info);
  // None for members without parameters.
  static std::unique_ptr<TraParamList> CreateParamList(const TraAdapterMember& member);

private:
  std::vector<TraAdapterMember> FMembers;
  std::vector<std::string> FListed;
  std::vector<std::string> FRemovedEvents;
  std::string FDefault;
  bool FListFirst = false;
};

// The adapter of class Adapted, continuing with Parent. Self provides
// `static const TraAdapterTable& Table()`.
template <class Self, class Parent, class Adapted>
class TraTableRTTI : public Parent {
public:
  static const Self& Instance() {
    static const Self instance;
    return instance;
  }
  const TClassInfo& ReferencedClass() const override { return Adapted::ClassInfo(); }
  const TraAdapterTable* OwnMembers() const override { return &Self::Table(); }

  void ListMembers(const TClassInfo& cls, TraPropList& list) const override {
    const TraAdapterTable& t = Self::Table();
    if (t.ListsFirst()) t.AppendListed(list);
    Parent::ListMembers(cls, list);
    if (!t.ListsFirst()) t.AppendListed(list);
  }
  void ListEvents(const TClassInfo& cls, TraPropList& list) const override {
    Parent::ListEvents(cls, list);
    Self::Table().RemoveEvents(list);
  }
  bool DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const override {
    const TraAdapterMember* m = Self::Table().Find(name);
    if (!m || m->InvokeOnly) return Parent::DescribeMember(cls, name, info);
    TraAdapterTable::Describe(*m, info);
    return true;
  }
  bool InvokeMethod(TObject* object, std::string_view name, bool isGet, TraParamList& params) const override {
    const TraAdapterMember* m = Self::Table().Find(name);
    if (m && m->Invoke && m->Invoke(object, isGet, params)) return true;
    return Parent::InvokeMethod(object, name, isGet, params);
  }
  std::unique_ptr<TraParamList> CreateParamList(std::string_view name) const override {
    const TraAdapterMember* m = Self::Table().Find(name);
    auto list = m && !m->InvokeOnly ? TraAdapterTable::CreateParamList(*m) : nullptr;
    return list ? std::move(list) : Parent::CreateParamList(name);
  }
  bool ReadMember(TObject* object, std::string_view name, TraValueBuffer& value) const override {
    const TraAdapterMember* m = Self::Table().Find(name);
    if (!m || !m->Read) return Parent::ReadMember(object, name, value);
    m->Read(object, value);
    return true;
  }
  bool WriteMember(TObject* object, std::string_view name, const TraValueBuffer& value) const override {
    const TraAdapterMember* m = Self::Table().Find(name);
    if (!m || !m->Write) return Parent::WriteMember(object, name, value);
    return m->Write(object, value);
  }
};

// --- typed values -------------------------------------------------------------

namespace ra_detail {

template <class V>
constexpr bool IsObjectPointer =
    std::is_pointer_v<V> && std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<V>>>;

template <class V>
constexpr TraDataType DataTypeOf() {
  using D = TraDataType;
  if constexpr (std::is_same_v<V, bool>) return D::daBoolean;
  else if constexpr (std::is_same_v<V, char>) return D::daChar;
  else if constexpr (std::is_same_v<V, std::string>) return D::daString;
  else if constexpr (std::is_same_v<V, float>) return D::daSingle;
  else if constexpr (std::is_same_v<V, double>) return D::daDouble;
  else if constexpr (std::is_same_v<V, long double>) return D::daExtended;
  else if constexpr (std::is_same_v<V, ::Currency>) return D::daCurrency;
  else if constexpr (std::is_same_v<V, Variant>) return D::daVariant;
  else if constexpr (std::is_enum_v<V>) return D::daEnum;
  else if constexpr (std::is_integral_v<V>) return D::daInteger;
  else if constexpr (IsObjectPointer<V>) return D::daClass;
  else static_assert(sizeof(V) == 0, "no script data type for this C++ type");
}

template <class V>
const TClassInfo* ClassOf() {
  if constexpr (IsObjectPointer<V>) return &std::remove_cv_t<std::remove_pointer_t<V>>::ClassInfo();
  else return nullptr;
}

template <class V>
std::string EnumNameOf() {
  if constexpr (std::is_enum_v<V>) return EnumInfoOf(V{}).Name();
  else return {};
}

template <class V>
void Store(TraValueBuffer& b, const V& v) {
  if constexpr (std::is_same_v<V, bool>) b.Boolean = v;
  else if constexpr (std::is_same_v<V, char>) b.Char = v;
  else if constexpr (std::is_same_v<V, std::string>) b.String = v;
  else if constexpr (std::is_same_v<V, float>) b.Single = v;
  else if constexpr (std::is_same_v<V, double>) b.Double = v;
  else if constexpr (std::is_same_v<V, long double>) b.Extended = v;
  else if constexpr (std::is_same_v<V, ::Currency>) b.Curr = v;
  else if constexpr (std::is_same_v<V, Variant>) b.Var = v;
  else if constexpr (std::is_enum_v<V>) b.Enum = static_cast<int32_t>(v);
  else if constexpr (std::is_integral_v<V>) b.Integer = static_cast<int32_t>(v);
  else b.Object = const_cast<TObject*>(static_cast<const TObject*>(v));
}

// False when an object of another class is given for a class-typed value.
template <class V>
bool Load(const TraValueBuffer& b, V& v) {
  if constexpr (std::is_same_v<V, bool>) v = b.Boolean;
  else if constexpr (std::is_same_v<V, char>) v = b.Char;
  else if constexpr (std::is_same_v<V, std::string>) v = b.String;
  else if constexpr (std::is_same_v<V, float>) v = b.Single;
  else if constexpr (std::is_same_v<V, double>) v = b.Double;
  else if constexpr (std::is_same_v<V, long double>) v = b.Extended;
  else if constexpr (std::is_same_v<V, ::Currency>) v = b.Curr;
  else if constexpr (std::is_same_v<V, Variant>) v = b.Var;
  else if constexpr (std::is_enum_v<V>) v = static_cast<V>(b.Enum);
  else if constexpr (std::is_integral_v<V>) v = static_cast<V>(b.Integer);
  else {
    v = dynamic_cast<V>(b.Object);
    return v || !b.Object;
  }
  return true;
}

// A parameter entry's value as V, through a buffer of its slot.
template <class V>
V Arg(const TraParamList& params, int index) {
  TraValueBuffer b;
  if (params.Params(index).DataType == TraDataType::daObject) b.Object = params.GetObject(index);
  else params.ReadValue(index, b);
  if (params.Params(index).DataType == TraDataType::daEnum) b.Integer = b.Enum;
  V v{};
  Load(b, v);
  return v;
}

template <class V>
void SetResult(TraParamList& params, const V& v) {
  TraValueBuffer b;
  Store(b, v);
  params.WriteValue(params.Count() - 1, b);
}

template <class V>
TraParamSpec SpecOf(std::string_view name) {
  TraParamSpec p;
  if (name.starts_with("const ")) {
    p.IsConst = true;
    name.remove_prefix(6);
  } else if (name.starts_with("var ")) {
    p.IsVar = true;
    name.remove_prefix(4);
  }
  p.Name = name;
  p.DataType = DataTypeOf<V>();
  p.ClassType = ClassOf<V>();
  p.EnumTypeName = EnumNameOf<V>();
  return p;
}

// The signature of a call target: (C*, A...) -> R.
template <class F>
struct Signature : Signature<decltype(&F::operator())> {};
template <class L, class R, class Self, class... A>
struct Signature<R (L::*)(Self, A...) const> {
  using Result = std::remove_cvref_t<R>;
  using Args = std::tuple<std::remove_cvref_t<A>...>;
};

template <class Args, size_t... I>
std::vector<TraParamSpec> Specs(std::initializer_list<const char*> names, std::index_sequence<I...>) {
  std::vector<std::string_view> n(names.begin(), names.end());
  return {SpecOf<std::tuple_element_t<I, Args>>(I < n.size() ? n[I] : "")...};
}

template <class C, class F, class Args, size_t... I>
auto Call(const F& f, TObject* o, const TraParamList& p, std::index_sequence<I...>) {
  return f(static_cast<C*>(o), Arg<std::tuple_element_t<I, Args>>(p, static_cast<int>(I))...);
}

}  // namespace ra_detail

// --- builders -----------------------------------------------------------------

// A property read through `get` (a member function or a callable taking C*)
// and, unless `set` is nullptr, written through `set`.
template <class C, class Get, class Set = std::nullptr_t>
TraAdapterMember raProp(std::string name, Get get, Set set = nullptr) {
  using V = std::remove_cvref_t<std::invoke_result_t<Get, C*>>;
  TraAdapterMember m;
  m.Name = std::move(name);
  m.DataType = ra_detail::DataTypeOf<V>();
  m.ClassType = ra_detail::ClassOf<V>();
  m.EnumTypeName = ra_detail::EnumNameOf<V>();
  m.Read = [get](TObject* o, TraValueBuffer& b) { ra_detail::Store<V>(b, std::invoke(get, static_cast<C*>(o))); };
  if constexpr (std::is_same_v<Set, std::nullptr_t>) {
    m.ReadOnly = true;
  } else {
    m.Write = [set](TObject* o, const TraValueBuffer& b) {
      V v{};
      if (!ra_detail::Load(b, v)) return false;
      std::invoke(set, static_cast<C*>(o), v);
      return true;
    };
  }
  return m;
}

// A member this adapter describes and leaves to the parent adapter (or to no
// one) to read and write.
TraAdapterMember raDescribed(std::string name, TraDataType dataType, bool readOnly);
TraAdapterMember raDescribedClass(std::string name, const TClassInfo& cls, bool readOnly);
TraAdapterMember raDescribedEnum(std::string name, std::string enumTypeName, bool readOnly);

// A read-only TStrings member over lines the adapted object keeps as plain
// strings. Each read refills a list of this member's own on the running
// thread, which the script sees until it reads the member again.
TraAdapterMember raLinesMember(std::string name, std::function<std::vector<std::string>(TObject*)> lines);

template <class C, class Get>
TraAdapterMember raLines(std::string name, Get get) {
  return raLinesMember(std::move(name),
                       [get](TObject* o) { return std::vector<std::string>(std::invoke(get, static_cast<C*>(o))); });
}

// A class-typed property whose class is given: for classes that the adapted
// object hands out as a base pointer.
template <class C, class Get, class Set = std::nullptr_t>
TraAdapterMember raClassProp(std::string name, const TClassInfo& cls, Get get, Set set = nullptr) {
  TraAdapterMember m = raProp<C>(std::move(name), get, set);
  m.ClassType = &cls;
  return m;
}

// A method called with its arguments in order: `f` takes C* and the
// parameters; its result, unless void, is the "Result" entry. Names may
// begin with "const " or "var ".
template <class C, class F>
TraAdapterMember raMethod(std::string name, std::initializer_list<const char*> paramNames, F f) {
  using Sig = ra_detail::Signature<F>;
  using Args = typename Sig::Args;
  using R = typename Sig::Result;
  constexpr size_t N = std::tuple_size_v<Args>;
  TraAdapterMember m;
  m.Name = std::move(name);
  m.Kind = TraMemberKind::mkMethod;
  m.ReadOnly = true;
  m.Params = ra_detail::Specs<Args>(paramNames, std::make_index_sequence<N>{});
  if constexpr (!std::is_void_v<R>) {
    m.Params.push_back(ra_detail::SpecOf<R>("Result"));
    m.Invoke = [f](TObject* o, bool, TraParamList& p) {
      ra_detail::SetResult<R>(p, ra_detail::Call<C, F, Args>(f, o, p, std::make_index_sequence<N>{}));
      return true;
    };
  } else {
    m.Invoke = [f](TObject* o, bool, TraParamList& p) {
      ra_detail::Call<C, F, Args>(f, o, p, std::make_index_sequence<N>{});
      return true;
    };
  }
  return m;
}

// An indexed property: `get` takes C* and the index and gives the element.
// With `put` (C*, index, element), a store (IsGet false) puts the "Result"
// entry's value; without, a store reads as well.
template <class C, class Get, class Put = std::nullptr_t>
TraAdapterMember raIndexed(std::string name, const char* indexName, Get get, Put put = nullptr) {
  TraAdapterMember m = raMethod<C>(std::move(name), {indexName}, get);
  m.Kind = TraMemberKind::mkIndexed;
  if constexpr (!std::is_same_v<Put, std::nullptr_t>) {
    using Sig = ra_detail::Signature<Get>;
    using I = std::tuple_element_t<0, typename Sig::Args>;
    using R = typename Sig::Result;
    m.Invoke = [get, put](TObject* o, bool isGet, TraParamList& p) {
      auto* self = static_cast<C*>(o);
      const I index = ra_detail::Arg<I>(p, 0);
      if (isGet) ra_detail::SetResult<R>(p, get(self, index));
      else put(self, index, ra_detail::Arg<R>(p, p.Count() - 1));
      return true;
    };
  }
  return m;
}

// An event: its report number; its parameters are those its sender uses.
TraAdapterMember raEvent(std::string name, TppEventID id);

// A 32-bit ordinal member of a named enumeration type (TColor, or a type the
// adapted class keeps as an integer).
template <class C, class Get, class Set = std::nullptr_t>
TraAdapterMember raOrdinal(std::string name, std::string enumTypeName, Get get, Set set = nullptr) {
  TraAdapterMember m = raProp<C>(std::move(name), get, set);
  m.DataType = TraDataType::daEnum;
  m.EnumTypeName = std::move(enumTypeName);
  m.Read = [get](TObject* o, TraValueBuffer& b) { b.Enum = static_cast<int32_t>(std::invoke(get, static_cast<C*>(o))); };
  if constexpr (!std::is_same_v<Set, std::nullptr_t>)
    m.Write = [set](TObject* o, const TraValueBuffer& b) {
      std::invoke(set, static_cast<C*>(o), b.Enum);
      return true;
    };
  return m;
}

template <class C, class Get, class Set = std::nullptr_t>
TraAdapterMember raColor(std::string name, Get get, Set set = nullptr) {
  return raOrdinal<C>(std::move(name), "TColor", get, set);
}

// Declares an adapter class of the family.
#define DECLARE_ADAPTER(Name, Parent, Adapted)               \
  class Name : public TraTableRTTI<Name, Parent, Adapted> { \
    DECLARE_CLASSINFO()                                     \
  public:                                                   \
    static const TraAdapterTable& Table();                  \
  };

#define IMPLEMENT_ADAPTER(Name, Parent) IMPLEMENT_CLASSINFO(Name, (TClassInfo::Define<Name, Parent>(#Name)))
