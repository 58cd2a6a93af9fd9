/*
 * Tracks which numbers are in use after each name stem, so that a new name can get the lowest free
 * one. TNameNumbers splits a name into a lower-case stem and a number and hands the number to that
 * stem's TNumberHolders. Add and Remove must mirror name changes, because FirstFree knows only
 * what they recorded.
 */
#include "platform/core/NameNumbers.h"

#include <algorithm>
#include <charconv>

#include "platform/core/SysUtils.h"

void TNumberHolders::Add(int64_t number, const TComponent* holder) { FHolders[number].push_back(holder); }

bool TNumberHolders::Remove(int64_t number, const TComponent* holder) {
  auto holders = FHolders.find(number);
  if (holders == FHolders.end()) return false;
  auto& list = holders->second;
  // A number may have several holders, even the same one twice; searching from the back drops just
  // the latest entry.
  auto found = std::find(list.rbegin(), list.rend(), holder);
  if (found == list.rend()) return false;
  list.erase(std::next(found).base());
  if (list.empty()) FHolders.erase(holders);
  // A freed number may lie below a remembered one: with 5 remembered, removing 2 brings it back to
  // 2.
  for (auto& [kind, free] : FFree) free = std::min(free, number);
  return true;
}

bool TNumberHolders::Taken(int64_t number, const TComponent* except, const TCounts& counts) const {
  auto it = FHolders.find(number);
  if (it == FHolders.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const TComponent* holder) { return holder != except && counts(holder); });
}

int64_t TNumberHolders::FirstFree(const void* kind, const TComponent* except, int64_t exceptNumber,
                                  const TCounts& counts) {
  auto slot = std::find_if(FFree.begin(), FFree.end(), [&](const auto& f) { return f.first == kind; });
  if (slot == FFree.end()) slot = FFree.insert(FFree.end(), {kind, 1});
  // A reference, so the loop below moves the remembered number on and the next call resumes there.
  // This relies on `counts` still accepting the holders already passed.
  int64_t& free = slot->second;
  // Below the remembered number only the one `except` carries can be free.
  if (except && exceptNumber > 0 && exceptNumber < free && !Taken(exceptNumber, except, counts)) return exceptNumber;
  while (Taken(free, except, counts)) ++free;
  return free;
}

bool TNameNumbers::Split(const std::string& name, std::string& stem, int64_t& number) {
  size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  if (digits == 0 || digits == name.size()) return false;
  auto [end, error] = std::from_chars(name.data() + digits, name.data() + name.size(), number);
  // "Label0" and a number too large for int64_t count as having no number.
  if (error != std::errc() || number <= 0) return false;
  stem = LowerCase(std::string_view(name).substr(0, digits));
  return true;
}

void TNameNumbers::Add(const std::string& name, const TComponent* holder) {
  std::string stem;
  int64_t number = 0;
  if (Split(name, stem, number)) FStems[stem].Add(number, holder);
}

void TNameNumbers::Remove(const std::string& name, const TComponent* holder) {
  std::string stem;
  int64_t number = 0;
  if (!Split(name, stem, number)) return;
  auto it = FStems.find(stem);
  if (it != FStems.end() && it->second.Remove(number, holder) && it->second.Empty()) FStems.erase(it);
}

int64_t TNameNumbers::FirstFree(const std::string& stem, const void* kind, const TComponent* except,
                                const std::string& exceptName, const TCounts& counts) {
  const std::string folded = LowerCase(stem);
  auto it = FStems.find(folded);
  if (it == FStems.end()) return 1;
  std::string exceptStem;
  int64_t own = 0;
  // The number of `except` matters only under the same stem: "Edit3" frees nothing for "Label".
  if (!except || !Split(exceptName, exceptStem, own) || exceptStem != folded) own = 0;
  return it->second.FirstFree(kind, except, own, counts);
}
