#pragma once
#include <cstddef>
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
template <class T>
class TNameIndex {
public:
  void Clear() { FValid = false; }

  // name(item) gives an item's name; items is the list in search order.
  template <class Items, class NameOf>
  T* Find(std::string_view name, const Items& items, NameOf nameOf) {
    if (FValid) {
      auto it = FItems.find(name);
      if (it != FItems.end() && SameText(nameOf(it->second), name)) return it->second;
    }
    Rebuild(items, nameOf);
    auto it = FItems.find(name);
    return it == FItems.end() ? nullptr : it->second;
  }

private:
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
};
