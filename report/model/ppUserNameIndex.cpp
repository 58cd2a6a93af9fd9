#include "report/model/ppUserNameIndex.h"

#include <algorithm>

#include "platform/core/SysUtils.h"
#include "report/model/ppComponent.h"

void TppUserNameIndex::Add(TppComponent* aComponent) {
  std::vector<TppComponent*>& list = FNames[LowerCase(aComponent->GetUserName())];
  if (std::find(list.begin(), list.end(), aComponent) == list.end()) list.push_back(aComponent);
}

void TppUserNameIndex::Remove(TppComponent* aComponent) { Erase(aComponent, aComponent->GetUserName()); }

void TppUserNameIndex::Renamed(TppComponent* aComponent, const std::string& aOld) {
  if (Erase(aComponent, aOld)) Add(aComponent);
}

const std::vector<TppComponent*>& TppUserNameIndex::Find(const std::string& aName) const {
  static const std::vector<TppComponent*> none;
  auto it = FNames.find(LowerCase(aName));
  return it == FNames.end() ? none : it->second;
}

bool TppUserNameIndex::Erase(TppComponent* aComponent, const std::string& aUserName) {
  auto it = FNames.find(LowerCase(aUserName));
  if (it == FNames.end()) return false;
  auto found = std::find(it->second.begin(), it->second.end(), aComponent);
  if (found == it->second.end()) return false;
  it->second.erase(found);
  if (it->second.empty()) FNames.erase(it);
  return true;
}
