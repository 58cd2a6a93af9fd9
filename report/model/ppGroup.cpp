#include "report/model/ppGroup.h"

#include "report/model/ppBand.h"
#include "report/model/ppCustomReport.h"

IMPLEMENT_CLASSINFO(TppGroup, (TClassInfo::Define<TppGroup, TppCacheable>("TppGroup")))

namespace {

// Templates create groups by class name.
struct TGroupUnit {
  TGroupUnit() { RegisterClass(TppGroup::ClassInfo()); }
  ~TGroupUnit() { UnRegisterClass(TppGroup::ClassInfo()); }
};
const TGroupUnit GroupUnit;

}  // namespace

TppGroup::TppGroup(TComponent* aOwner) : TppCacheable(aOwner) {}

TppGroup::~TppGroup() {
  Destroying();
  // The bands leave the group first, so that they do not call back into it.
  TppBand* header = FHeaderBand;
  TppBand* footer = FFooterBand;
  if (header) RemoveReference(header);
  if (footer) RemoveReference(footer);
  FHeaderBand = FFooterBand = nullptr;
  delete header;
  delete footer;
  SetReport(nullptr);
}

int TppGroup::GetGroupNo() const { return FReport ? FReport->IndexOfGroup(this) : -1; }

void TppGroup::SetReport(TppCustomReport* aReport) {
  if (aReport == FReport) return;
  if (FReport) FReport->RemoveGroup(this);
  FReport = aReport;
  if (!FReport) return;
  FUnits = FReport->Units();
  FReport->AddGroup(this);
  for (TppBand* band : {FHeaderBand, FFooterBand})
    if (band) band->SetReport(FReport);
}

void TppGroup::AttachBand(TppBand*& aSlot, TppBand* aBand) {
  if (aSlot == aBand) return;
  if (aSlot) RemoveReference(aSlot);
  aSlot = aBand;
  if (!aBand) return;
  AddReference(aBand);
  if (FReport && aBand->Report() != FReport) aBand->SetReport(FReport);
}

void TppGroup::SetHeaderBand(TppBand* aBand) { AttachBand(FHeaderBand, aBand); }
void TppGroup::SetFooterBand(TppBand* aBand) { AttachBand(FFooterBand, aBand); }

void TppGroup::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppCacheable::Notify(aSender, aOperation);
  if (aOperation != TppOperationType::opDestroyed) return;
  if (aSender == FHeaderBand) FHeaderBand = nullptr;
  if (aSender == FFooterBand) FFooterBand = nullptr;
}

void TppGroup::ChangeOwner(TComponent* aNewOwner) {
  if (aNewOwner == Owner()) return;
  TppCacheable::ChangeOwner(aNewOwner);
  for (TppBand* band : {FHeaderBand, FFooterBand})
    if (band) band->ChangeOwner(aNewOwner);
}

void TppGroup::AddState(TppStateBits aBits) {
  TppCacheable::AddState(aBits);
  for (TppBand* band : {FHeaderBand, FFooterBand})
    if (band) band->AddState(aBits);
}

void TppGroup::RemoveState(TppStateBits aBits) {
  TppCacheable::RemoveState(aBits);
  for (TppBand* band : {FHeaderBand, FFooterBand})
    if (band) band->RemoveState(aBits);
}

void TppGroup::GetChildren(const TGetChildProc& aProc, TComponent*) {
  for (TppBand* band : {FHeaderBand, FFooterBand})
    if (band) aProc(band);
}

TComponent* TppGroup::GetParentComponent() const { return FReport; }

void TppGroup::SetParentComponent(TComponent* aParent) {
  if (auto* report = dynamic_cast<TppCustomReport*>(aParent)) SetReport(report);
}
