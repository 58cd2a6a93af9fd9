#pragma once
#include <string>
#include <utility>
#include <vector>
#include <string_view>

class TClassInfo;
class TComponent;
class TObject;
class TppCommunicator;
class TppComponent;

// The typed test for code that knows the class: renaming it is a compile error.
template <class T>
bool ppIs(const TObject* aObject) {
  return dynamic_cast<const T*>(aObject) != nullptr;
}

// When the communicator's UserName begins with the prefix (case-sensitive): the
// rest read as StrToIntDef reads it ("12", "x1F", "$1F", 0 when it is none) in
// aNumber; True when that is above 0.
bool ppUserNameNumber(const std::string& aPrefix, const TppCommunicator* aCommunicator, int& aNumber);
bool ppUserNameNumber(const std::string& aPrefix, const std::string& aUserName, int& aNumber);

// What the band pass asks of the components that stretch and shift, answered
// by the components' own virtuals; False or none for other classes.
bool ppIsStretchable(const TObject* aComponent);
bool ppStretches(const TObject* aComponent);
TObject* ppShiftRelativeTo(const TObject* aComponent);
// A sub-report whose PrintBehavior is pbSection.
bool ppIsSectionSubReport(const TObject* aComponent);
bool ppSubReportResetsPageNo(const TObject* aComponent);

// Whether the component may shift relative to the target: no target is fine;
// a region never follows a component inside it; otherwise the target's chain
// of ShiftRelativeTo must not lead back to the component.
bool ppIsValidShiftRelativeTo(const TppComponent* aComponent, const TppComponent* aTarget);

// A new component of the class for the report: named as the report proposes
// for a child, owned by the report's owner (the report itself without one),
// with the user name the report generates. None without a report that is a
// communicator, or for a class that is no component.
TComponent* ppCreateReportComponent(TComponent* aReport, const TClassInfo& aClass);

// Components in their object groups (numbered by aGroupOf, 0 leaving a
// component out), keyed by the number's text and sorted by it; each
// component's ZOrder becomes its position in aObjects. Bands and regions
// generate their components group by group.
using TppObjectGroups = std::vector<std::pair<std::string, std::vector<TppComponent*>>>;
TppObjectGroups ppBuildObjectGroups(const std::vector<TppComponent*>& aObjects, int (*aGroupOf)(TppComponent*));
