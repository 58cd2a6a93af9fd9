#pragma once
#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <utility>

class TObject;

// The bytes of a member-function pointer, so that method pointers compare.
struct TMethodCode {
  alignas(void*) unsigned char Bytes[2 * sizeof(void*)] = {};
  bool operator==(const TMethodCode& o) const { return std::memcmp(Bytes, o.Bytes, sizeof Bytes) == 0; }
};

// A method pointer with its type erased: an object, a method of its class,
// and the signature it was made for. Events store and compare these; the
// stream binds them by the method's name through the class's handler table.
struct TMethod {
  TObject* Data = nullptr;
  TMethodCode Code;
  // A function pointer of no particular type; TEvent casts it back to its own.
  using TThunk = void (*)();
  TThunk Thunk = nullptr;
  const std::type_info* Signature = nullptr;

  bool Assigned() const { return Thunk != nullptr; }
  bool operator==(const TMethod& o) const { return Data == o.Data && Code == o.Code && Thunk == o.Thunk; }
};

template <class Sig>
class TEvent;

// An event property value (OnX, BeforeX, AfterX): calls a method of an object.
template <class R, class... A>
class TEvent<R(A...)> {
public:
  using Signature = R(A...);
  using ThunkFn = R (*)(TObject*, const TMethodCode&, A...);

  TEvent() = default;
  template <class C>
  TEvent(C* obj, R (C::*method)(A...)) {
    static_assert(sizeof(method) <= sizeof(TMethodCode::Bytes));
    FMethod.Data = obj;
    std::memcpy(FMethod.Code.Bytes, &method, sizeof(method));
    FMethod.Thunk = reinterpret_cast<TMethod::TThunk>(&Call<C>);
    FMethod.Signature = &typeid(Signature);
  }
  // An erased method of the same signature; a mismatched one gives an empty event.
  static TEvent FromMethod(const TMethod& m) {
    TEvent e;
    if (m.Assigned() && m.Signature && *m.Signature == typeid(Signature)) e.FMethod = m;
    return e;
  }
  // The thunk and code of `method`, for handler tables.
  template <class C>
  static TMethod Erase(R (C::*method)(A...)) {
    return TEvent(static_cast<C*>(nullptr), method).FMethod;
  }

  explicit operator bool() const { return FMethod.Assigned(); }
  bool Assigned() const { return FMethod.Assigned(); }
  const TMethod& Method() const { return FMethod; }
  TObject* Data() const { return FMethod.Data; }
  R operator()(A... args) const {
    return reinterpret_cast<ThunkFn>(FMethod.Thunk)(FMethod.Data, FMethod.Code, std::forward<A>(args)...);
  }
  bool operator==(const TEvent& o) const { return FMethod == o.FMethod; }

private:
  template <class C>
  static R Call(TObject* data, const TMethodCode& code, A... args) {
    R (C::*method)(A...);
    std::memcpy(&method, code.Bytes, sizeof(method));
    return (static_cast<C*>(data)->*method)(std::forward<A>(args)...);
  }
  TMethod FMethod;
};

using TNotifyEvent = TEvent<void(TObject* Sender)>;
