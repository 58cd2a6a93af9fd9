#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "platform/core/SysUtils.h"

// Items of a list found by name as SameText compares names, for lists that are
// searched by name far more often than they change (fields of datasets and
// pipelines). The first item of a name wins, as in a search from the front.
//
// The owner clears the index whenever an item joins or leaves its list. Names
// may change without the owner knowing, so a found item is checked against the
// name asked for, and a name not found reads the list again before it counts
// as absent.
//
// Callers ask for the same few names over and over, each from a name string of
// its own (a component's data field): the last answer for a name string is
// kept in a slot chosen by the string's address. A slot answers only for the
// same bytes, while the map is the one that gave the answer and the item still
// has that name exactly, so it answers as the map would.
template <class T>
class TNameIndex {
public:
  void Clear() {
    FValid = false;
    ++FGeneration;
  }

  // name(item) gives an item's name; items is the list in search order.
  template <class Items, class NameOf>
  T* Find(std::string_view name, const Items& items, NameOf nameOf) {
    TRecent& recent = FRecent[Slot(name.data())];
    if (FValid && recent.Item && recent.Generation == FGeneration && recent.Name == name &&
        nameOf(recent.Item) == name)
      return recent.Item;
    T* item = Lookup(name, items, nameOf);
    if (item) {
      recent.Name.assign(name);
      recent.Item = item;
      recent.Generation = FGeneration;
    }
    return item;
  }

private:
  struct TRecent {
    std::string Name;
    T* Item = nullptr;
    unsigned Generation = 0;
  };
  static constexpr int kSlotBits = 5;
  static std::size_t Slot(const char* data) {
    return (static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(data)) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits);
  }

  template <class Items, class NameOf>
  T* Lookup(std::string_view name, const Items& items, NameOf nameOf) {
    if (FValid) {
      auto it = FItems.find(name);
      if (it != FItems.end() && SameText(nameOf(it->second), name)) return it->second;
    }
    Rebuild(items, nameOf);
    auto it = FItems.find(name);
    return it == FItems.end() ? nullptr : it->second;
  }

  // Hashes ASCII letters folded, so that names SameText calls equal hash alike.
  struct THash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept {
      size_t h = 14695981039346656037ull;
      for (char c : s) h = (h ^ static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c)) * 1099511628211ull;
      return h;
    }
  };
  struct TEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }
  };

  template <class Items, class NameOf>
  void Rebuild(const Items& items, NameOf nameOf) {
    FItems.clear();
    for (const auto& candidate : items)
      if (T* item = ItemOf(candidate)) FItems.emplace(nameOf(item), item);
    FValid = true;
    ++FGeneration;
  }
  template <class C>
  static T* ItemOf(C* candidate) {
    if constexpr (std::is_same_v<C, T>)
      return candidate;
    else
      return dynamic_cast<T*>(candidate);
  }

  std::unordered_map<std::string, T*, THash, TEqual> FItems;
  bool FValid = false;
  unsigned FGeneration = 1;
  std::array<TRecent, std::size_t(1) << kSlotBits> FRecent;
};
