#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TComponent;

// The numbers that names carry after their stem ("Label12" and "label012": stem
// "label", 12), so that the first number free after a stem is found without
// reading every name. Stems are case-folded as names compare.
class TNameNumbers {
public:
  using TCounts = std::function<bool(const TComponent*)>;

  // The folded stem and the positive number a name ends in; false when it ends in none.
  static bool Split(const std::string& name, std::string& stem, int64_t& number);

  void Add(const std::string& name, const TComponent* holder);
  void Remove(const std::string& name, const TComponent* holder);
  // The first n >= 1 that no holder but `except` for which `counts` holds
  // carries after `stem`. `kind` names the `counts` asked for: answers are
  // remembered per kind, so that a run of names is numbered in linear time.
  int64_t FirstFree(const std::string& stem, const void* kind, const TComponent* except,
                    const std::string& exceptName, const TCounts& counts);

private:
  struct TStem {
    std::map<int64_t, std::vector<const TComponent*>> Holders;
    // Per kind: every number below it is carried by a holder that counts.
    std::vector<std::pair<const void*, int64_t>> Free;
  };

  static bool Taken(const TStem& stem, int64_t number, const TComponent* except, const TCounts& counts);

  std::unordered_map<std::string, TStem> FStems;
};
