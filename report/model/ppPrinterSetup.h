#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/core/Persistent.h"
#include "platform/print/PrintJobSettings.h"
#include "report/model/ppPrinterList.h"
#include "report/model/ppRelative.h"
#include "report/model/ppUnits.h"

class TppPrinter;
class TppPageDef;

PUBLISHED_ENUM(TppDuplexType, dpNone, dpVertical, dpHorizontal);

using TppGetPrinterEvent = TEvent<void(TObject* Sender, TppPrinter*& aPrinter)>;
using TppPageDefChangingEvent = TEvent<void(TObject* Sender, TppPageDef* aPageDef, bool& aAllow)>;

// The page geometry in thousandths of a millimetre, as oriented.
class TppPageDef : public TPersistent {
  DECLARE_CLASSINFO()
public:
  int32_t mmHeight = 0;
  int32_t mmWidth = 0;
  int32_t mmMarginLeft = 0;
  int32_t mmMarginRight = 0;
  int32_t mmMarginTop = 0;
  int32_t mmMarginBottom = 0;

  void Assign(const TPersistent* aSource) override;
  bool IsEqual(const TppPageDef& aOther) const;

  struct TRect {
    int32_t Left, Top, Right, Bottom;
  };
  TRect GetPrintableRect() const;
  int32_t GetmmPrintableWidth() const { return mmWidth - mmMarginLeft - mmMarginRight; }
  int32_t GetmmPrintableHeight() const { return mmHeight - mmMarginTop - mmMarginBottom; }

  // Screen pixels at the screen's resolution, truncated.
  int GetScreenPrintableWidth() const;
  int GetScreenHeight() const;
  int GetScreenWidth() const;
  int GetScreenMarginLeft() const;
  int GetScreenMarginRight() const;
  int GetScreenMarginTop() const;
  int GetScreenMarginBottom() const;
};

// Printer, paper, margins, orientation, bin and job settings of a report, a
// page or a printer. Lengths live in PageDef; the floating-point views follow
// Units. Owners learn of changes through the four events.
class TppPrinterSetup : public TPersistent {
  DECLARE_CLASSINFO()
public:
  // aOwner: the report or page that holds the setup, or none.
  explicit TppPrinterSetup(TppRelative* aOwner);
  ~TppPrinterSetup() override;

  void Assign(const TPersistent* aSource) override;
  void AssignWithPaperSize(const TppPrinterSetup& aSource);
  bool IsEqual(const TppPrinterSetup& aOther) const;
  bool HasSamePaper(const TppPrinterSetup& aOther) const;
  void ApplyLegacyPaperSize();
  virtual void Loaded() {}
  // The six lengths and the paper code as named integers after the published properties.
  void DefineProperties(TFiler& aFiler) override;

  // Published.
  std::string GetBinName() const;
  void SetBinName(const std::string& aValue);
  bool GetCollation() const { return FCollation; }
  void SetCollation(bool aValue);
  int32_t GetCopies() const { return FCopies; }
  void SetCopies(int32_t aValue);
  std::string GetDocumentName() const;
  void SetDocumentName(const std::string& aValue);
  TppDuplexType GetDuplex() const { return FDuplex; }
  void SetDuplex(TppDuplexType aValue);
  float GetMarginBottom() const;
  void SetMarginBottom(float aValue);
  float GetMarginLeft() const;
  void SetMarginLeft(float aValue);
  float GetMarginRight() const;
  void SetMarginRight(float aValue);
  float GetMarginTop() const;
  void SetMarginTop(float aValue);
  TPrinterOrientation GetOrientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation aValue);
  float GetPaperHeight() const;
  void SetPaperHeight(float aValue);
  std::string GetPaperName() const;
  void SetPaperName(const std::string& aValue);
  float GetPaperWidth() const;
  void SetPaperWidth(float aValue);
  std::string GetPrinterName() const;
  void SetPrinterName(const std::string& aValue);

  // Not streamed.
  bool GetActive() const;
  void SetActive(bool aValue) { FActive = aValue; }
  bool IsActive() const { return FActive; }  // the flag alone, whatever the owner does
  int GetBin() const;
  TppStringList GetBinNames() const;
  TppStringList GetPaperNames() const;
  TppStringList GetPrinterNames() const;
  std::string GetPrinterDescription() const;
  // The printer list's entry for PrinterName, looked up again when the list was rebuilt.
  TppPrinterInfo* GetPrinterInfo() const;
  TppPageDef* PageDef() const { return FPageDef.get(); }
  float GetPrintableHeight() const;
  float GetPrintableWidth() const;
  TppUnitType GetUnits() const { return FUnits; }
  void SetUnits(TppUnitType aValue);
  bool GetDelegateCopies() const { return FDelegateCopies; }
  void SetDelegateCopies(bool aValue) { FDelegateCopies = aValue; }
  std::string GetOutputFileName() const;
  void SetOutputFileName(const std::string& aValue);
  bool GetPrintInColor() const { return FPrintInColor; }
  void SetPrintInColor(bool aValue) { FPrintInColor = aValue; }
  TppRelative* Owner() const { return FOwner; }

  // The printer for printer-pixel conversions: none unless Units is utPrinterPixels.
  TppPrinter* GetPrinter() const;
  // The Windows paper code of the current paper; 256 for a size of its own.
  int GetPaperSize() const;
  std::string GetPaperNameForCode(int aCode) const;
  void GetPaperDimensions(const std::string& aName, float& aWidth, float& aHeight) const;
  std::string FindPaperNameBySize(float aWidth, float aHeight) const;

  TppGetPrinterEvent OnGetPrinter;
  TppPageDefChangingEvent OnPageDefChanging;
  TNotifyEvent OnPageDefChange;
  TNotifyEvent OnPrinterChange;

protected:
  TPersistent* GetOwner() const override { return FOwner; }

private:
  bool OwnerInState(TComponentStateItem aState) const;
  bool PageDefChanging();
  void PageDefChanged();
  void PrinterChanged();
  float FromMM(int32_t aValue, int aDirection) const;
  int32_t ToMM(float aValue, int aDirection) const;
  void SetMargin(int32_t TppPageDef::*aField, float aValue, int aDirection);
  void SetPaperLength(float aValue, bool aWidth);

  mutable std::recursive_mutex FLock;
  bool FActive = true;
  std::string FBinName = "Default";
  bool FPrintInColor = true;
  bool FCollation = true;
  int32_t FCopies = 1;
  std::string FDocumentName;
  TppDuplexType FDuplex = TppDuplexType::dpNone;
  std::string FOutputFileName;
  std::unique_ptr<TppPageDef> FScratchPageDef;
  TPrinterOrientation FOrientation = TPrinterOrientation::poPortrait;
  std::unique_ptr<TppPageDef> FPageDef;
  mutable std::string FPaperName = "Custom";
  std::string FPrinterName = "Default";
  mutable TppPrinterInfo* FPrinterInfo = nullptr;
  mutable int FPrinterInfoGeneration = 0;  // 0: not looked up yet (the list counts from 1)
  TppRelative* FOwner;
  TppUnitType FUnits = TppUnitType::utInches;
  bool FDelegateCopies = false;
  mutable uint16_t FPendingPaperSize = 0;
  float FLegacyPaperHeight = 0;
  float FLegacyPaperWidth = 0;
};
