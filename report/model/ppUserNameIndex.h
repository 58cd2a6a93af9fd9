#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/NameNumbers.h"

class TClassInfo;
class TComponent;
class TppComponent;

// A report's band components by user name (case-insensitive), so that finding
// a user name costs the few that carry it rather than every component; and,
// for each base a new user name was asked after, the numbers the members carry
// after it.
class TppUserNameIndex {
public:
  // Adding a member twice keeps one entry.
  void Add(TppComponent* aComponent);
  void Remove(TppComponent* aComponent);
  // A member's user name was `aOld`; others are left alone.
  void Renamed(TppComponent* aComponent, const std::string& aOld);
  // The members that carry `aName`, in no particular order.
  const std::vector<TppComponent*>& Find(const std::string& aName) const;
  // The first n >= 1 that no member but `aExcept` of aKind (or a class
  // descended from it) carries after `aBase`, as ppUserNameNumber reads it.
  int64_t FirstFreeNumber(const std::string& aBase, const TClassInfo& aKind, const TComponent* aExcept) const;

private:
  bool Erase(TppComponent* aComponent, const std::string& aUserName);
  // The numbers after aBase, gathered from every member when first asked for.
  TNumberHolders& NumbersAfter(const std::string& aBase) const;

  std::unordered_map<std::string, std::vector<TppComponent*>> FNames;
  // By base, case-sensitive; kept up to date once made.
  mutable std::unordered_map<std::string, TNumberHolders> FNumbers;
};
