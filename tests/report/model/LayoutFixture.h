#pragma once
// Small concrete report, band, group band and component classes over the
// layout bases, for the tests of the report model.
#include <string>
#include <vector>

#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "report/model/ppBand.h"
#include "report/model/ppComponent.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppGroup.h"

namespace layout_test {

class TTestReport : public TppCustomReport {
  DECLARE_CLASSINFO()
public:
  explicit TTestReport(TComponent* aOwner = nullptr) : TppCustomReport(aOwner) {}
  std::string GetDescription() const override { return "Test"; }
  TppCustomReport* GetMainReport() const override {
    return Main ? Main : const_cast<TTestReport*>(this);
  }
  const TClassInfo* GetBandClass(int aBandType) const override;
  void Reset() override {
    ++ResetCount;
    TppCustomReport::Reset();
  }
  TppCustomReport* Main = nullptr;
  int ResetCount = 0;
};

// The rank of the band classes: the engine's order of the kinds.
inline int RankOfCode(int aCode) {
  static const int ranks[] = {2, 1, 3, 4, 5, 6, 7, 9, 8, 10};
  return ranks[aCode];
}

template <int Code>
class TTestBand : public TppBand {
  DECLARE_CLASSINFO()
public:
  explicit TTestBand(TComponent* aOwner = nullptr) : TppBand(aOwner) {}
  ~TTestBand() override { SetReport(nullptr); }
  TppBandRank GetRank() const override { return {RankOfCode(Code)}; }
  uint16_t GetKindFlags() const override { return 0; }
  void Generate() override {}
  std::string GetDefaultCaption() const override { return "Band " + std::to_string(Code); }
  int GetBandTypeCode() const override { return Code; }
  bool IsColumnBand() const override { return Code == ppbtDetail || Code == ppbtColumnHeader || Code == ppbtColumnFooter; }
};

using THeaderBand = TTestBand<ppbtHeader>;
using TTitleBand = TTestBand<ppbtTitle>;
using TColumnHeaderBand = TTestBand<ppbtColumnHeader>;
using TDetailBand = TTestBand<ppbtDetail>;
using TColumnFooterBand = TTestBand<ppbtColumnFooter>;
using TSummaryBand = TTestBand<ppbtSummary>;
using TFooterBand = TTestBand<ppbtFooter>;

// A band with any rank, for the ordering rules.
class TRankBand : public TppBand {
  DECLARE_CLASSINFO()
public:
  explicit TRankBand(TComponent* aOwner = nullptr, TppBandRank aRank = {}) : TppBand(aOwner), Rank(std::move(aRank)) {}
  ~TRankBand() override { SetReport(nullptr); }
  TppBandRank GetRank() const override { return Rank; }
  uint16_t GetKindFlags() const override { return 0; }
  void Generate() override {}
  std::string GetDefaultCaption() const override { return "Rank"; }
  TppBandRank Rank;
};

// The header or footer band of a group.
template <bool Header>
class TTestGroupBand : public TppBand {
  DECLARE_CLASSINFO()
public:
  explicit TTestGroupBand(TComponent* aOwner = nullptr) : TppBand(aOwner) {}
  ~TTestGroupBand() override {
    SetGroup(nullptr);
    SetReport(nullptr);
  }
  void SetGroup(TppGroup* aGroup) {
    if (FGroup) Header ? FGroup->SetHeaderBand(nullptr) : FGroup->SetFooterBand(nullptr);
    FGroup = aGroup;
    if (FGroup) Header ? FGroup->SetHeaderBand(this) : FGroup->SetFooterBand(this);
  }
  TppBandRank GetRank() const override {
    if (!FGroup) return {};
    const int no = FGroup->GetGroupNo();
    return Header ? TppBandRank{4, no} : TppBandRank{6, 99999998 - no};
  }
  uint16_t GetKindFlags() const override { return Header ? 64 : 128; }
  void Generate() override {}
  std::string GetDefaultCaption() const override { return Header ? "Group Header" : "Group Footer"; }
  int GetBandTypeCode() const override { return Header ? ppbtGroupHeader : ppbtGroupFooter; }
  TppGroup* GetGroup() const override { return FGroup; }
  TComponent* GetParentComponent() const override { return FGroup; }
  void SetParentComponent(TComponent* aParent) override {
    if (auto* group = dynamic_cast<TppGroup*>(aParent)) SetGroup(group);
  }
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override {
    TppBand::Notify(aSender, aOperation);
    if (aOperation == TppOperationType::opDestroyed && aSender == FGroup) FGroup = nullptr;
  }

private:
  TppGroup* FGroup = nullptr;
};

template <int Code>
const TClassInfo& TTestBand<Code>::ClassInfo() {
  static const auto holder = TClassInfo::Define<TTestBand<Code>, TppBand>("TTestBand" + std::to_string(Code));
  return holder.Info();
}

template <bool Header>
const TClassInfo& TTestGroupBand<Header>::ClassInfo() {
  static const auto holder =
      TClassInfo::Define<TTestGroupBand<Header>, TppBand>(Header ? "TTestGroupHeaderBand" : "TTestGroupFooterBand");
  return holder.Info();
}

using TGroupHeaderBand = TTestGroupBand<true>;
using TGroupFooterBand = TTestGroupBand<false>;

// A group with its pair of bands.
inline TppGroup* AddGroup(TppCustomReport& aReport, TComponent* aOwner) {
  auto* group = new TppGroup(aOwner);
  group->SetReport(&aReport);
  (new TGroupHeaderBand(aOwner))->SetGroup(group);
  (new TGroupFooterBand(aOwner))->SetGroup(group);
  return group;
}

// A plain component that publishes its geometry and anchors.
class TTestLabel : public TppComponent {
  DECLARE_CLASSINFO()
public:
  explicit TTestLabel(TComponent* aOwner = nullptr) : TppComponent(aOwner) {}
  void Generate() override {}
};

// A text that may be saved to text files, with its place in the save list.
class TTestText : public TTestLabel {
  DECLARE_CLASSINFO()
public:
  explicit TTestText(TComponent* aOwner = nullptr) : TTestLabel(aOwner) {}
  bool IsSavedText() const override { return Save; }
  int StoredSaveOrder() const override { return FStoredOrder; }
  bool GetSave() const { return Save; }
  void SetSave(bool aValue) {
    Save = aValue;
    if (Band() && !InState(TComponentStateItem::csReading)) aValue ? Band()->AddSave(this) : Band()->RemoveSave(this);
  }
  int GetSaveOrder() const { return Band() ? Band()->IndexOfSave(this) : -1; }
  void SetSaveOrder(int aValue) {
    if (InState(TComponentStateItem::csReading)) FStoredOrder = aValue;
    else if (Band()) Band()->MoveSave(this, aValue);
  }
  bool Save = false;

private:
  int FStoredOrder = -1;
};

// A variable of the band's variable list.
class TTestVariable : public TTestLabel {
  DECLARE_CLASSINFO()
public:
  explicit TTestVariable(TComponent* aOwner = nullptr) : TTestLabel(aOwner) {}
  bool IsVariable() const override { return true; }
};

// A component that grows with its content (a stretchable by class name).
class TTestStretcher : public TTestLabel {
  DECLARE_CLASSINFO()
public:
  explicit TTestStretcher(TComponent* aOwner = nullptr) : TTestLabel(aOwner) {}
  bool IsStretchable() const override { return true; }
  bool IsStretching() const override { return Stretch; }
  bool Stretch = true;
};

// A data-aware component bound to a field.
class TTestDBText : public TTestLabel {
  DECLARE_CLASSINFO()
public:
  explicit TTestDBText(TComponent* aOwner = nullptr) : TTestLabel(aOwner) {}
  bool IsDataAware() const override { return true; }
};

// The stream registrations of the classes above, for one test's lifetime.
class TRegisteredClasses {
public:
  TRegisteredClasses();
  ~TRegisteredClasses();
};

// The report as its owner streams it, in binary form.
std::string WriteReport(TComponent& aRoot, TppCustomReport& aReport);
// Reads the report a stream holds into the root; the report read.
TppCustomReport* ReadReport(TComponent& aRoot, const std::string& aBinary);
std::string BinaryToText(const std::string& aBinary);
std::string TextToBinary(const std::string& aText);

}  // namespace layout_test
