#pragma once
#include <string>
#include <unordered_map>
#include <vector>

class TppComponent;

// A report's band components by user name (case-insensitive), so that finding
// a user name costs the few that carry it rather than every component.
class TppUserNameIndex {
public:
  // Adding a member twice keeps one entry.
  void Add(TppComponent* aComponent);
  void Remove(TppComponent* aComponent);
  // A member's user name was `aOld`; others are left alone.
  void Renamed(TppComponent* aComponent, const std::string& aOld);
  // The members that carry `aName`, in no particular order.
  const std::vector<TppComponent*>& Find(const std::string& aName) const;

private:
  bool Erase(TppComponent* aComponent, const std::string& aUserName);

  std::unordered_map<std::string, std::vector<TppComponent*>> FNames;
};
