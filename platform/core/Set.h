#pragma once
#include <cstdint>
#include <initializer_list>

// A set over an enumeration with at most 64 values, as the class library's
// `set of`: streamed as "[a, b]" by the element names.
template <class E>
class TSet {
public:
  using Element = E;
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) FBits |= Bit(e);
  }
  static constexpr TSet FromBits(uint64_t bits) {
    TSet s;
    s.FBits = bits;
    return s;
  }
  constexpr uint64_t Bits() const { return FBits; }
  constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TSet& Include(E e) {
    FBits |= Bit(e);
    return *this;
  }
  constexpr TSet& Exclude(E e) {
    FBits &= ~Bit(e);
    return *this;
  }
  constexpr TSet operator+(TSet o) const { return FromBits(FBits | o.FBits); }
  constexpr TSet operator-(TSet o) const { return FromBits(FBits & ~o.FBits); }
  constexpr TSet operator*(TSet o) const { return FromBits(FBits & o.FBits); }
  constexpr bool operator==(const TSet&) const = default;

private:
  static constexpr uint64_t Bit(E e) { return uint64_t{1} << static_cast<unsigned>(e); }
  uint64_t FBits = 0;
};

#include <bitset>
#include <cstddef>
#include <type_traits>

// A set over an enumeration, as the class library's `set of TEnum`: the
// members are the enumeration's ordinals (0 to Size - 1).
template <typename E, std::size_t Size = 64>
class Set {
  static_assert(std::is_enum_v<E>, "Set is a set of enumeration values");

public:
  using Element = E;
  static constexpr std::size_t Capacity = Size;

  constexpr Set() = default;
  Set(std::initializer_list<E> members) {
    for (E member : members) Include(member);
  }

  bool Contains(E member) const { return Ordinal(member) < Size && FBits.test(Ordinal(member)); }
  Set& Include(E member) {
    FBits.set(Ordinal(member));
    return *this;
  }
  Set& Exclude(E member) {
    if (Ordinal(member) < Size) FBits.reset(Ordinal(member));
    return *this;
  }
  bool Empty() const { return FBits.none(); }
  std::size_t Count() const { return FBits.count(); }
  void Clear() { FBits.reset(); }

  // Members in ordinal order, for streaming and iteration.
  template <typename F>
  void ForEach(F&& f) const {
    for (std::size_t i = 0; i < Size; ++i)
      if (FBits.test(i)) f(static_cast<E>(i));
  }

  Set operator+(const Set& other) const { return Set(FBits | other.FBits); }
  Set operator-(const Set& other) const { return Set(FBits & ~other.FBits); }
  Set operator*(const Set& other) const { return Set(FBits & other.FBits); }
  Set& operator+=(const Set& other) { FBits |= other.FBits; return *this; }
  Set& operator-=(const Set& other) { FBits &= ~other.FBits; return *this; }
  Set& operator*=(const Set& other) { FBits &= other.FBits; return *this; }
  bool operator==(const Set& other) const { return FBits == other.FBits; }
  // Subset test, as `a <= b` of the class library's sets.
  bool operator<=(const Set& other) const { return (FBits & ~other.FBits).none(); }

  const std::bitset<Size>& Bits() const { return FBits; }

private:
  explicit Set(const std::bitset<Size>& bits) : FBits(bits) {}
  static std::size_t Ordinal(E member) { return static_cast<std::size_t>(member); }

  std::bitset<Size> FBits;
};
