#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TComponent;

// The holders of the numbers names carry after one stem, so that the first
// number free after it is found without reading every name.
class TNumberHolders {
public:
  using TCounts = std::function<bool(const TComponent*)>;

  void Add(int64_t number, const TComponent* holder);
  // False when `holder` did not carry `number`.
  bool Remove(int64_t number, const TComponent* holder);
  bool Empty() const { return FHolders.empty(); }
  // The first n >= 1 that no holder but `except` for which `counts` holds
  // carries; `exceptNumber` is the one `except` carries (0 for none). `kind`
  // names the `counts` asked for: answers are remembered per kind, so that a
  // run of names is numbered in linear time.
  int64_t FirstFree(const void* kind, const TComponent* except, int64_t exceptNumber, const TCounts& counts);

private:
  bool Taken(int64_t number, const TComponent* except, const TCounts& counts) const;

  std::map<int64_t, std::vector<const TComponent*>> FHolders;
  // Per kind: every number below it is carried by a holder that counts.
  std::vector<std::pair<const void*, int64_t>> FFree;
};

// The numbers that names carry after a stem ("Label12" and "label012": stem
// "label", 12). Stems are case-folded as names compare.
class TNameNumbers {
public:
  using TCounts = TNumberHolders::TCounts;

  // The folded stem and the positive number a name ends in; false when it ends in none.
  static bool Split(const std::string& name, std::string& stem, int64_t& number);

  void Add(const std::string& name, const TComponent* holder);
  void Remove(const std::string& name, const TComponent* holder);
  // TNumberHolders::FirstFree after `stem`; `exceptName` is the name `except` carries.
  int64_t FirstFree(const std::string& stem, const void* kind, const TComponent* except,
                    const std::string& exceptName, const TCounts& counts);

private:
  std::unordered_map<std::string, TNumberHolders> FStems;
};
