#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/Method.h"
#include "platform/graphics/Graphics.h"
#include "report/data/ppDataType.h"
#include "report/model/ppPageRequest.h"
#include "report/model/ppPrinterSetup.h"
#include "report/model/ppBorder.h"
#include "report/model/ppPageIntf.h"
#include "report/model/ppRelative.h"
#include "report/model/ppTypes.h"

class TppDevice;
class TppDrawCommand;
class TppOutlineDrawCommand;
class TppPage;

// One positioned drawing instruction of a page, in microns. The page is its
// parent and frees it; devices draw it through Draw.
class TppDrawCommand : public TppCustomDrawCommand {
  DECLARE_CLASSINFO()
public:
  explicit TppDrawCommand(TComponent* aOwner = nullptr);
  ~TppDrawCommand() override;

  using TPersistent::Assign;
  // Copies geometry, flags, border, band, device rectangle, expansion key,
  // click handler and tag; not the page, RedrawPage or the printable rectangle.
  void Assign(const TPersistent* aSource) override;

  // Asks the device to draw the command (the device's Draw): True when it was drawn.
  bool Draw(TppDevice* aDevice);
  // Calls the device's hook for the command's kind; a kind without a hook is drawn by no device.
  virtual bool Draw(TppDevice&) const { return false; }
  virtual bool IsEqual(const TppDrawCommand& aOther) const;
  // Texts completed later (page counts, look-ahead values).
  virtual bool HasPendingValue() const { return false; }
  // Recomputes a pending text; True when the command must be drawn again.
  virtual bool UpdatePendingValue() { return false; }

  TppPage* GetPage() const;
  // Leaves the present page and joins the given one; none detaches.
  void SetPage(TppPage* aPage);
  // Runs the click handler with the command.
  void Click();

  TppBorder* GetBorder() const { return &FBorder; }
  void SetBorder(TppBorder* aValue) override;
  bool GetClickable() const { return FClickable; }
  void SetClickable(bool aValue) override { FClickable = aValue; }
  TppDataType GetDataType() const { return FDataType; }
  void SetDataType(TppDataType aValue) override { FDataType = aValue; }
  int32_t GetLeft() const { return FLeft; }
  void SetLeft(int32_t aValue) { FLeft = aValue; }
  int32_t GetHeight() const { return FHeight; }
  void SetHeight(int32_t aValue) { FHeight = aValue; }
  int32_t GetTop() const { return FTop; }
  void SetTop(int32_t aValue) { FTop = aValue; }
  int32_t GetWidth() const { return FWidth; }
  void SetWidth(int32_t aValue) { FWidth = aValue; }

  // The band whose component made the command (not owned).
  TppRelative* GetBand() const { return FBand; }
  void SetBand(TppRelative* aBand) override { FBand = aBand; }
  const TRect& GetPrintableRect() const { return FPrintableRect; }
  void SetPrintableRect(const TRect& aRect) override { FPrintableRect = aRect; }
  const TRect& GetDeviceRect() const { return FDeviceRect; }
  void SetDeviceRect(const TRect& aRect) { FDeviceRect = aRect; }
  const std::string& GetExpansionKey() const { return FExpansionKey; }
  void SetExpansionKey(const std::string& aKey) { FExpansionKey = aKey; }
  bool GetRedrawPage() const { return FRedrawPage; }
  void SetRedrawPage(bool aValue) { FRedrawPage = aValue; }

  // Set by the component that made the command; the event's object is that component.
  TppDrawCommandClickEvent OnDrawCommandClick;
  void SetOnDrawCommandClick(TppDrawCommandClickEvent aHandler) override { OnDrawCommandClick = aHandler; }

private:
  bool IsBorderStored() const { return FBorder.GetVisible(); }

  // Held in place: a page makes tens of thousands of commands, few with a border.
  mutable TppBorder FBorder{this};
  bool FClickable = false;
  TppDataType FDataType = TppDataType::dtString;
  int32_t FLeft = 0;
  int32_t FHeight = 0;
  int32_t FTop = 0;
  int32_t FWidth = 0;
  TppRelative* FBand = nullptr;
  TRect FPrintableRect;
  TRect FDeviceRect;
  std::string FExpansionKey;
  bool FRedrawPage = false;
};

// A generated page: numbers and flags, its own printer setup, and its draw
// commands as its children in drawing order.
class TppPage : public TppRelative, public IppRequestedPage, public IppPage {
  DECLARE_CLASSINFO()
public:
  explicit TppPage(TComponent* aOwner = nullptr);
  ~TppPage() override;

  using TPersistent::Assign;
  // A deep copy: properties, report, printer setup and a new command of the
  // same class for every command of the source.
  void Assign(const TPersistent* aSource) override;
  void Loaded() override;

  // Raises EOutlineError for a second outline command; takes the command
  // from its component owner and from any other page.
  void AddDrawCommand(TppDrawCommand* aDrawCommand);
  void AddDrawCommand(TppCustomDrawCommand& aDrawCommand) override;
  void RemoveDrawCommand(TppDrawCommand* aDrawCommand);
  TppDrawCommand* DrawCommands(int aIndex) const;
  int DrawCommandCount() const { return ChildCount(); }
  void FreeDrawCommands();
  void Clear();

  TppOutlineDrawCommand* GetOutlineDrawCommand() const;
  bool HasPendingValues() const { return !FPendingDrawCommands.empty(); }
  // Every pending command recomputes its text; with a device, changed ones are redrawn.
  void UpdatePendingValues(TppDevice* aScreenDevice);
  const std::vector<TppDrawCommand*>& ClickableDrawCommands() const { return FClickableDrawCommands; }
  const std::vector<TppDrawCommand*>& PendingDrawCommands() const { return FPendingDrawCommands; }

  // "Page 3 of 12" and "Page 3" in the page's language.
  std::string GetLongCaption() const;
  std::string GetShortCaption() const;

  void AddChild(TppRelative* aChild) override;
  int RemoveChild(TppRelative* aChild) override;

  int32_t GetAbsolutePageNo() const override { return FAbsolutePageNo; }
  void SetAbsolutePageNo(int32_t aValue) { FAbsolutePageNo = aValue; }
  int32_t GetAbsolutePageCount() const override { return FAbsolutePageCount; }
  void SetAbsolutePageCount(int32_t aValue) { FAbsolutePageCount = aValue; }
  bool GetCalculation() const { return FCalculation; }
  void SetCalculation(bool aValue) { FCalculation = aValue; }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor aValue) { FColor = aValue; }
  int32_t GetControlGroupBreakNo() const { return FControlGroupBreakNo; }
  void SetControlGroupBreakNo(int32_t aValue) { FControlGroupBreakNo = aValue; }
  std::string GetDocumentName() const { return FDocumentName; }
  void SetDocumentName(const std::string& aValue) { FDocumentName = aValue; }
  bool GetFirstPage() const override { return FFirstPage; }
  void SetFirstPage(bool aValue) { FFirstPage = aValue; }
  bool GetFinal() const { return FFinal; }
  void SetFinal(bool aValue) { FFinal = aValue; }
  int32_t GetLanguageIndex() const { return FLanguageIndex; }
  void SetLanguageIndex(int32_t aValue) { FLanguageIndex = aValue; }
  bool GetLastPage() const override { return FLastPage; }
  void SetLastPage(bool aValue) { FLastPage = aValue; }
  TppPageDef* GetPageDef() const override { return FPrinterSetup->PageDef(); }
  int32_t GetPageNo() const { return FPageNo; }
  void SetPageNo(int32_t aValue) { FPageNo = aValue; }
  int32_t GetPageCount() const { return FPageCount; }
  void SetPageCount(int32_t aValue) { FPageCount = aValue; }
  TppPassSettingType GetPassSetting() const { return FPassSetting; }
  void SetPassSetting(TppPassSettingType aValue) { FPassSetting = aValue; }
  TDateTime GetPrintDateTime() const { return FPrintDateTime; }
  void SetPrintDateTime(TDateTime aValue) { FPrintDateTime = aValue; }
  TppPrinterSetup* GetPrinterSetup() const override { return FPrinterSetup.get(); }
  // Copies the setup; none is ignored.
  void SetPrinterSetup(TppPrinterSetup* aValue) override;

  // The report that produced the page (not owned).
  TComponent* GetReport() const { return FReport; }
  void SetReport(TComponent* aReport) override { FReport = aReport; }

private:
  // Enters a command in the pending and clickable lists it belongs to.
  void FileDrawCommand(TppRelative* aChild);
  static void Erase(std::vector<TppDrawCommand*>& aList, const TppDrawCommand* aCommand);

  int32_t FAbsolutePageNo = 0;
  int32_t FAbsolutePageCount = 0;
  bool FCalculation = false;
  TColor FColor = clWhite;
  int32_t FControlGroupBreakNo = 0;
  std::string FDocumentName;
  bool FFirstPage = false;
  bool FFinal = false;
  int32_t FLanguageIndex = 0;
  bool FLastPage = false;
  int32_t FPageNo = 0;
  int32_t FPageCount = 0;
  TppPassSettingType FPassSetting = TppPassSettingType::psOnePass;
  TDateTime FPrintDateTime = 0;
  std::unique_ptr<TppPrinterSetup> FPrinterSetup;
  TComponent* FReport = nullptr;
  std::vector<TppDrawCommand*> FClickableDrawCommands;
  std::vector<TppDrawCommand*> FPendingDrawCommands;
};
