#include "platform/core/NameNumbers.h"

#include <algorithm>
#include <charconv>

#include "platform/core/SysUtils.h"

bool TNameNumbers::Split(const std::string& name, std::string& stem, int64_t& number) {
  size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  if (digits == 0 || digits == name.size()) return false;
  auto [end, error] = std::from_chars(name.data() + digits, name.data() + name.size(), number);
  if (error != std::errc() || number <= 0) return false;
  stem = LowerCase(std::string_view(name).substr(0, digits));
  return true;
}

void TNameNumbers::Add(const std::string& name, const TComponent* holder) {
  std::string stem;
  int64_t number = 0;
  if (Split(name, stem, number)) FStems[stem].Holders[number].push_back(holder);
}

void TNameNumbers::Remove(const std::string& name, const TComponent* holder) {
  std::string stem;
  int64_t number = 0;
  if (!Split(name, stem, number)) return;
  auto it = FStems.find(stem);
  if (it == FStems.end()) return;
  auto holders = it->second.Holders.find(number);
  if (holders == it->second.Holders.end()) return;
  auto& list = holders->second;
  auto found = std::find(list.rbegin(), list.rend(), holder);
  if (found == list.rend()) return;
  list.erase(std::next(found).base());
  if (list.empty()) it->second.Holders.erase(holders);
  if (it->second.Holders.empty()) {
    FStems.erase(it);
    return;
  }
  for (auto& [kind, free] : it->second.Free) free = std::min(free, number);
}

bool TNameNumbers::Taken(const TStem& stem, int64_t number, const TComponent* except, const TCounts& counts) {
  auto it = stem.Holders.find(number);
  if (it == stem.Holders.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const TComponent* holder) { return holder != except && counts(holder); });
}

int64_t TNameNumbers::FirstFree(const std::string& stem, const void* kind, const TComponent* except,
                                const std::string& exceptName, const TCounts& counts) {
  const std::string folded = LowerCase(stem);
  auto it = FStems.find(folded);
  if (it == FStems.end()) return 1;
  TStem& entry = it->second;
  auto slot = std::find_if(entry.Free.begin(), entry.Free.end(), [&](const auto& f) { return f.first == kind; });
  if (slot == entry.Free.end()) slot = entry.Free.insert(entry.Free.end(), {kind, 1});
  int64_t& free = slot->second;
  // Below the remembered number only the one `except` carries can be free.
  std::string exceptStem;
  int64_t own = 0;
  if (except && Split(exceptName, exceptStem, own) && exceptStem == folded && own < free &&
      !Taken(entry, own, except, counts))
    return own;
  while (Taken(entry, free, except, counts)) ++free;
  return free;
}
