/*
 * Answers questions about report components that may arrive as plain objects, and builds and
 * groups such components. The questions go through one dynamic cast and then the component's own
 * virtuals, so null and foreign classes get a plain False or none. Creation depends on its order
 * of steps, because naming looks at owners.
 */
#include "report/model/ppClasUt.h"

#include <algorithm>
#include <memory>

#include "platform/core/SysUtils.h"
#include "report/model/ppComponent.h"

bool ppUserNameNumber(const std::string& aPrefix, const TppCommunicator* aCommunicator, int& aNumber) {
  aNumber = 0;
  return aCommunicator && ppUserNameNumber(aPrefix, aCommunicator->GetUserName(), aNumber);
}

bool ppUserNameNumber(const std::string& aPrefix, const std::string& aUserName, int& aNumber) {
  aNumber = 0;
  // A user name shorter than the prefix compares unequal too, so the substr below stays in range.
  // With the prefix "Label", "Label12" gives 12, while "Label" and "LabelX" give 0 and False.
  if (aUserName.compare(0, aPrefix.size(), aPrefix) != 0) return false;
  aNumber = StrToIntDef(std::string_view(aUserName).substr(aPrefix.size()), 0);
  return aNumber > 0;
}

namespace {

const TppComponent* AsComponent(const TObject* aObject) { return dynamic_cast<const TppComponent*>(aObject); }

}  // namespace

bool ppIsStretchable(const TObject* aComponent) {
  const TppComponent* component = AsComponent(aComponent);
  return component && component->IsStretchable();
}

bool ppStretches(const TObject* aComponent) {
  const TppComponent* component = AsComponent(aComponent);
  return component && component->IsStretching();
}

TObject* ppShiftRelativeTo(const TObject* aComponent) {
  const TppComponent* component = AsComponent(aComponent);
  return component ? component->ShiftTarget() : nullptr;
}

bool ppIsSectionSubReport(const TObject* aComponent) {
  const TppComponent* component = AsComponent(aComponent);
  return component && component->IsSection();
}

bool ppSubReportResetsPageNo(const TObject* aComponent) {
  const TppComponent* component = AsComponent(aComponent);
  return component && component->ResetsPageNo();
}

bool ppIsValidShiftRelativeTo(const TppComponent* aComponent, const TppComponent* aTarget) {
  if (!aTarget) return true;
  if (ppIsRegion(aComponent) && aTarget->Region() == aComponent) return false;
  // The walk begins at the target itself, so a component cannot follow itself either. It ends
  // because links accepted by this test form no ring; a ring that leaves out aComponent would keep
  // it going forever.
  for (const TObject* link = aTarget; link; link = ppShiftRelativeTo(link))
    if (link == aComponent) return false;
  return true;
}

TComponent* ppCreateReportComponent(TComponent* aReport, const TClassInfo& aClass) {
  auto* report = dynamic_cast<TppCommunicator*>(aReport);
  if (!report) return nullptr;
  std::unique_ptr<TObject> object(aClass.Create(nullptr));
  auto* component = dynamic_cast<TComponent*>(object.get());
  if (!component) return nullptr;
  // From here the object is held by a bare pointer until InsertComponent gives it an owner.
  object.release();
  std::string name;
  // The child's name is sought in the report's owner, so this works before the component is
  // inserted. The user name below is sought in the component's own owner and has to wait until
  // after the insertion.
  report->GetUniqueChildName(component, name);
  component->SetName(name);
  (report->Owner() ? report->Owner() : report)->InsertComponent(component);
  if (auto* communicator = dynamic_cast<TppCommunicator*>(component)) {
    std::string userName;
    report->GenerateUserName(communicator, userName);
    communicator->SetUserName(userName);
  }
  return component;
}

TppObjectGroups ppBuildObjectGroups(const std::vector<TppComponent*>& aObjects, int (*aGroupOf)(TppComponent*)) {
  TppObjectGroups groups;
  for (size_t i = 0; i < aObjects.size(); ++i) {
    TppComponent* component = aObjects[i];
    // Set before the group is asked for, so components left out with group 0 get their ZOrder as
    // well.
    component->ZOrder = static_cast<int>(i);
    const int group = aGroupOf(component);
    if (group == 0) continue;
    const std::string key = std::to_string(group);
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
    if (it == groups.end()) {
      groups.emplace_back(key, std::vector<TppComponent*>{});
      // emplace_back may have moved the elements, so the iterator is taken anew.
      it = groups.end() - 1;
    }
    it->second.push_back(component);
  }
  // The keys are compared as text, so group "10" comes before group "2". Within a group the order
  // of aObjects stays.
  std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return groups;
}
