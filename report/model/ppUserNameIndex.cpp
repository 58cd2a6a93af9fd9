/*
 * Keeps two maps in step: components filed under their lower-cased user name, and, for each base
 * asked after, the numbers found behind it. Add and Erase update both, and Renamed chains the two.
 * NumbersAfter fills a base's entry by reading the indexed components once; from then on Add and
 * Erase maintain it.
 */
#include "report/model/ppUserNameIndex.h"

#include <algorithm>

#include "platform/core/SysUtils.h"
#include "report/model/ppClasUt.h"
#include "report/model/ppComponent.h"

void TppUserNameIndex::Add(TppComponent* aComponent) {
  const std::string name = aComponent->GetUserName();
  std::vector<TppComponent*>& list = FNames[LowerCase(name)];
  if (std::find(list.begin(), list.end(), aComponent) != list.end()) return;
  list.push_back(aComponent);
  for (auto& [base, numbers] : FNumbers)
    if (int n = 0; ppUserNameNumber(base, name, n)) numbers.Add(n, aComponent);
}

// Has to run while the component still reports the name it is filed under; otherwise Erase finds
// nothing and the pointer stays in the index.
void TppUserNameIndex::Remove(TppComponent* aComponent) { Erase(aComponent, aComponent->GetUserName()); }

// Expects GetUserName to answer the new name already, since Add files under it; a component not
// found under aOld is not added.
void TppUserNameIndex::Renamed(TppComponent* aComponent, const std::string& aOld) {
  if (Erase(aComponent, aOld)) Add(aComponent);
}

const std::vector<TppComponent*>& TppUserNameIndex::Find(const std::string& aName) const {
  static const std::vector<TppComponent*> none;
  auto it = FNames.find(LowerCase(aName));
  return it == FNames.end() ? none : it->second;
}

int64_t TppUserNameIndex::FirstFreeNumber(const std::string& aBase, const TClassInfo& aKind,
                                          const TComponent* aExcept) const {
  // Stays 0 when aExcept is no TppCommunicator or carries no number after aBase.
  int own = 0;
  if (const auto* except = dynamic_cast<const TppCommunicator*>(aExcept)) ppUserNameNumber(aBase, except, own);
  return NumbersAfter(aBase).FirstFree(&aKind, aExcept, own,
                                       [&](const TComponent* holder) { return holder->InheritsFrom(aKind); });
}

bool TppUserNameIndex::Erase(TppComponent* aComponent, const std::string& aUserName) {
  auto it = FNames.find(LowerCase(aUserName));
  if (it == FNames.end()) return false;
  auto found = std::find(it->second.begin(), it->second.end(), aComponent);
  if (found == it->second.end()) return false;
  it->second.erase(found);
  if (it->second.empty()) FNames.erase(it);
  for (auto& [base, numbers] : FNumbers)
    if (int n = 0; ppUserNameNumber(base, aUserName, n)) numbers.Remove(n, aComponent);
  return true;
}

TNumberHolders& TppUserNameIndex::NumbersAfter(const std::string& aBase) const {
  auto [it, made] = FNumbers.try_emplace(aBase);
  if (made)
    for (const auto& [folded, members] : FNames)
      for (TppComponent* member : members)
        if (int n = 0; ppUserNameNumber(aBase, member->GetUserName(), n)) it->second.Add(n, member);
  return it->second;
}
