#pragma once
#include <string>
#include <string_view>

#include "platform/core/Set.h"
#include "report/model/ppPrintable.h"

class TppBand;
class TppChildReport;
class TppCustomReport;
class TppGroup;

PUBLISHED_ENUM(TppAnchorType, atLeft, atTop, atRight, atBottom);
using TppAnchors = TSet<TppAnchorType>;

// The printable of a report layout: a member of one band and optionally of a
// region inside it, anchored to the edges of that parent, following its
// band's data pipeline unless told otherwise, and reset by a group's break.
class TppComponent : public TppPrintable {
  DECLARE_CLASSINFO()
public:
  explicit TppComponent(TComponent* aOwner = nullptr);
  ~TppComponent() override;

  virtual bool IsDBCalcKind() const { return false; }
  // What the band pass asks of a component; the printables that stretch, shift or print as a
  // section answer for themselves.
  virtual bool IsStretchable() const { return false; }
  // Groups break on texts only: a text keeps the groups that break on it and
  // says so; any other component takes none.
  virtual bool AddBreakGroup(TppGroup*) { return false; }
  virtual void RemoveBreakGroup(TppGroup*) {}
  virtual bool IsStretching() const { return false; }
  virtual TppComponent* ShiftTarget() const { return nullptr; }
  virtual bool IsSection() const { return false; }
  virtual bool ResetsPageNo() const { return false; }
  // Regions hold components; sub-reports run child reports.
  virtual bool IsRegion() const { return false; }
  virtual bool IsSubReport() const { return false; }
  // A sub-report's drill-down that is not expanded throughout.
  virtual bool IsCollapsedDrillDown() const { return false; }
  virtual TppComponent* GetNextSibling() const;
  // The region when set, else the band.
  virtual TppCommunicator* GetParent() const;
  virtual void SetBand(TppBand* aBand);
  virtual void SetParentDataPipeline(bool aValue);
  virtual void SetResetGroup(TppGroup* aGroup);
  virtual void SetAnchors(TppAnchors aValue);
  // Only a region (or none) is taken; anything else is ignored.
  virtual void SetRegion(TppComponent* aRegion);
  virtual TRect GetParentRect() const;
  // Left, top, width and height as the components last saw their parent.
  virtual TRect GetParentPrevRect() const;
  virtual void BringToFront();
  virtual void SendToBack();

  // What a region does for the components inside it; the region class
  // answers them, every other component ignores them.
  virtual void RegionAddObject(TppComponent*) {}
  virtual void RegionRemoveObject(TppComponent*) {}
  virtual void RegionBringObjectToFront(TppComponent*) {}
  virtual void RegionSendObjectToBack(TppComponent*) {}
  virtual int RegionIndexOfObject(const TppComponent*) const { return -1; }
  virtual TRect RegionPrevBounds() const { return TRect{}; }

  // What a band asks of the classes it keeps side lists for (texts saved to
  // text files, variables); the text and variable classes answer them.
  virtual bool IsSavedText() const { return false; }
  virtual bool IsVariable() const { return false; }
  // SaveOrder (texts) and CalcOrder (variables) as the stream held them, -1
  // when none was read.
  virtual int StoredSaveOrder() const { return -1; }
  virtual int StoredCalcOrder() const { return -1; }
  // The child report of a sub-report; none for other components.
  virtual TppCustomReport* GetChildReport() const { return nullptr; }
  // What a child report asks of the sub-report that holds it; the sub-report answers.
  // Attaches a child report; the old one is let go.
  virtual void SetChildReport(TppChildReport*) {}
  // How often the child report has printed (a part of the drill-down keys).
  virtual int PrintCount() const { return 0; }
  virtual bool GetParentPrinterSetup() const { return false; }
  virtual void SetParentPrinterSetup(bool) {}

  TppBand* Band() const { return FBand; }
  TppComponent* Region() const { return FRegion; }
  TppGroup* ResetGroup() const { return FResetGroup; }
  TppAnchors GetAnchors() const { return FAnchors; }
  int BandType() const { return FBandType; }
  int GroupNo() const { return FGroupNo; }
  bool ParentDataPipeline() const { return FParentDataPipeline; }
  int GetIndex() const;
  int GetParentIndex() const;
  TppCustomReport* GetReport() const;
  TppCustomReport* GetMainReport() const;
  void ProcessMessages() const;
  bool IsPageOutputNeeded() const;
  // Moves or stretches the component after its parent changed.
  void ApplyAnchors();

  TppCommunicator* GetReportDesigner() const override;
  int GetLanguageIndex() const override;
  const TObject* GetPrinter() const override;
  bool GetShiftWithParent() const override { return FAnchors.Contains(TppAnchorType::atBottom); }
  void PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) override;
  void SetDataPipeline(TppDataPipeline* aValue) override;
  void SetmmLeft(int32_t aValue) override;
  void SetmmTop(int32_t aValue) override;
  void SetmmWidth(int32_t aValue) override;
  void SetmmHeight(int32_t aValue) override;
  void SetmmBounds(int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight) override;
  void SetParentHeight(bool aValue) override;
  void SetParentWidth(bool aValue) override;
  void SetShiftWithParent(bool aValue) override;
  TRect GetspClientRect() const override;
  void NotifyBoundsChange() override;
  bool NotificationsSuppressed() const override;
  void ResetReport() override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;

  void DefineProperties(TFiler& aFiler) override;
  void ReadState(TReader& aReader) override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return GetParent(); }
  void SetParentComponent(TComponent*) override {}

private:
  bool IsDesignedLive() const { return HasDesignControl() && !NotificationsSuppressed(); }

  TppAnchors FAnchors{TppAnchorType::atLeft, TppAnchorType::atTop};
  TppBand* FBand = nullptr;
  int FBandType = 4;
  int FGroupNo = -1;
  bool FParentDataPipeline = true;
  TppGroup* FResetGroup = nullptr;
  TppComponent* FRegion = nullptr;
};

// The draw-order key of a component: "%8d" of its ZOrder.
std::string ppZOrderKey(int32_t aZOrder);

// The typed questions for objects that may not be components.
bool ppIsRegion(const TObject* aObject);
bool ppIsSubReport(const TObject* aObject);
// The object as a sub-report; none for anything else.
TppComponent* ppAsSubReport(TObject* aObject);
const TppComponent* ppAsSubReport(const TObject* aObject);
