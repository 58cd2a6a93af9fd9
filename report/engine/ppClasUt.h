#pragma once
#include <string>
#include <string_view>

class TObject;
class TppCommunicator;

// Whether the object's class is the named class or derives from it: the
// engine and the model tell classes of later layers apart by name, so that
// they need none of their headers.
bool ppIsClass(const TObject* aObject, std::string_view aClassName);

// When the communicator's UserName begins with the prefix: the rest read as a
// decimal number (0 when it is none) in aNumber; True when that is above 0.
bool ppUserNameNumber(const std::string& aPrefix, const TppCommunicator* aCommunicator, int& aNumber);

// What the band pass asks of the components that stretch and shift, read
// through their published properties (their classes come later in the
// build); False or none for other classes.
bool ppIsStretchable(const TObject* aComponent);
bool ppStretches(const TObject* aComponent);
TObject* ppShiftRelativeTo(const TObject* aComponent);
// A sub-report whose PrintBehavior is pbSection.
bool ppIsSectionSubReport(const TObject* aComponent);
bool ppSubReportResetsPageNo(const TObject* aComponent);
