#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/core/StringList.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"
#include "report/page/ppOutlineNode.h"
#include "report/page/ppPage.h"
#include "report/model/ppFonts.h"
#include "report/model/ppTypes.h"
#include "report/model/ppUnits.h"
#include "report/model/ppVarTypes.h"

class TppDevice;
class TppOutlineNode;

PUBLISHED_ENUM(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle);
PUBLISHED_ENUM(TppLinePositionType, lpTop, lpBottom, lpLeft, lpRight);
PUBLISHED_ENUM(TppLineStyleType, lsSingle, lsDouble);

// A text on the page: one line, or the wrapped lines of a memo or word-wrapped text.
class TppDrawText : public TppDrawCommand {
  DECLARE_CLASSINFO()
public:
  explicit TppDrawText(TComponent* aOwner = nullptr);
  // A report makes and frees texts by the ten thousand: the blocks of freed ones serve the next.
  static void* operator new(size_t aSize);
  static void operator delete(void* aBlock, size_t aSize);

  using TPersistent::Assign;
  void Assign(const TPersistent* aSource) override;
  bool IsEqual(const TppDrawCommand& aOther) const override;
  using TppDrawCommand::Draw;
  // A memo's text goes to the device's memo hook, any other to its text hook.
  bool Draw(TppDevice& aDevice) const override;
  // The legacy "Alignment" identifier is read; the rotation origin is written
  // only for turned text.
  void DefineProperties(TFiler& aFiler) override;

  // BandSaveNo and ComponentSaveNo, each right-aligned in 8 characters.
  std::string GetSaveKey() const;

  int32_t GetAngle() const { return FAngle; }
  void SetAngle(int32_t aValue) { FAngle = aValue; }
  bool GetAutoSize() const { return FAutoSize; }
  void SetAutoSize(bool aValue) { FAutoSize = aValue; }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor aValue) { FColor = aValue; }
  TppFont* GetFont() const { return &FFont; }
  void SetFont(TFont* aValue);
  bool GetForceJustifyLastLine() const { return FForceJustifyLastLine; }
  void SetForceJustifyLastLine(bool aValue) { FForceJustifyLastLine = aValue; }
  bool GetIsMemo() const { return FIsMemo; }
  void SetIsMemo(bool aValue) { FIsMemo = aValue; }
  int32_t GetLeading() const { return FLeading; }
  void SetLeading(int32_t aValue) { FLeading = aValue; }
  // Made on first use, as is WrappedText: most texts have neither.
  TStringList* GetTabStopPositions() const;
  void SetTabStopPositions(TStringList* aValue);
  const std::string& GetText() const { return FTextLine.ParagraphEnd ? FText : FTextLine.Text; }
  void SetText(const std::string& aValue);
  TppTextAlignment GetTextAlignment() const { return FTextAlignment; }
  // Keeps the legacy alignment in step: right 1, centred 2, else 0.
  void SetTextAlignment(TppTextAlignment aValue);
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool aValue) { FTransparent = aValue; }
  bool GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(bool aValue) { FWordWrap = aValue; }
  // The wrapped lines as streamed; GetLines has them resolved, and is empty exactly when this is.
  TStringList* GetWrappedText() const;
  void SetWrappedText(TStringList* aValue);

  // A line as devices draw it. Justified wrapping marks each paragraph's last line with the
  // explicit line-break marker; the marker is taken out once, when the text is set, and kept
  // as the paragraph end. Text and WrappedText keep the marker: pages are streamed with it.
  struct TLine {
    std::string Text;
    bool ParagraphEnd = false;
  };
  // The wrapped lines, resolved.
  const std::vector<TLine>& GetLines() const { return FLines; }
  // Text as one line, resolved.
  const TLine& GetTextLine() const { return FTextLine; }
  // The lines a device shows: the wrapped ones of a memo or word-wrapped text, else the text.
  std::span<const TLine> GetShownLines() const {
    return FIsMemo || FWordWrap ? std::span<const TLine>(FLines) : std::span<const TLine>(&FTextLine, 1);
  }
  bool GetBandSave() const { return FBandSave; }
  void SetBandSave(bool aValue) { FBandSave = aValue; }
  int32_t GetBandSaveNo() const { return FBandSaveNo; }
  void SetBandSaveNo(int32_t aValue) { FBandSaveNo = aValue; }
  bool GetComponentSave() const { return FComponentSave; }
  void SetComponentSave(bool aValue) { FComponentSave = aValue; }
  int32_t GetComponentSaveNo() const { return FComponentSaveNo; }
  void SetComponentSaveNo(int32_t aValue) { FComponentSaveNo = aValue; }
  int32_t GetSaveLength() const { return FSaveLength; }
  void SetSaveLength(int32_t aValue) { FSaveLength = aValue; }

  // Legacy alignment: 0 left, 1 right, 2 centre; other values are ignored.
  int GetAlignment() const { return FAlignment; }
  void SetAlignment(int aValue);
  int32_t GetRotatedOriginLeft() const { return FRotatedOriginLeft; }
  void SetRotatedOriginLeft(int32_t aValue) { FRotatedOriginLeft = aValue; }
  int32_t GetRotatedOriginTop() const { return FRotatedOriginTop; }
  void SetRotatedOriginTop(int32_t aValue) { FRotatedOriginTop = aValue; }
  // The text component that made the command (not owned, not streamed).
  TComponent* GetTextComponent() const { return FTextComponent; }
  void SetTextComponent(TComponent* aComponent) { FTextComponent = aComponent; }

private:
  void WrappedTextChanged(TObject* aSender);
  TStringList& MakeWrappedText();

  int32_t FAngle = 0;
  bool FAutoSize = false;
  TColor FColor = clWhite;
  // Held in place: a page makes tens of thousands of texts.
  mutable TppFont FFont;
  bool FForceJustifyLastLine = false;
  bool FIsMemo = false;
  int32_t FLeading = 0;
  mutable std::unique_ptr<TStringList> FTabStopPositions;
  std::string FText;  // as set, when it differs from FTextLine's text
  TppTextAlignment FTextAlignment = TppTextAlignment::taLeftJustified;
  bool FTransparent = false;
  bool FWordWrap = false;
  mutable std::unique_ptr<TStringList> FWrappedText;
  bool FBandSave = false;
  int32_t FBandSaveNo = 0;
  bool FComponentSave = false;
  int32_t FComponentSaveNo = 0;
  int32_t FSaveLength = 0;
  int FAlignment = 0;
  int32_t FRotatedOriginLeft = 0;
  int32_t FRotatedOriginTop = 0;
  TComponent* FTextComponent = nullptr;
  std::vector<TLine> FLines;
  TLine FTextLine;
};

// A text that a look-ahead value replaces later: while pending it listens for
// report event 67 of its key.
class TppDrawVariable : public TppDrawText {
  DECLARE_CLASSINFO()
public:
  explicit TppDrawVariable(TComponent* aOwner = nullptr);
  ~TppDrawVariable() override;

  using TPersistent::Assign;
  // When pending, the copy listens to every sender the source listens to.
  void Assign(const TPersistent* aSource) override;
  bool HasPendingValue() const override { return FPending; }
  bool UpdatePendingValue() override { return FPending && FListening; }

  bool GetPending() const { return FPending; }
  void SetPending(bool aValue);
  // The listener a look-ahead list subscribes (AddEventNotify); none while not pending.
  TppCommunicator* GetNotifyLink() const { return FNotifyLink.get(); }
  const std::string& GetLookAheadKey() const { return FLookAheadKey; }
  void SetLookAheadKey(const std::string& aKey) { FLookAheadKey = aKey; }
  int32_t GetTraversalCount() const { return FTraversalCount; }
  void SetTraversalCount(int32_t aCount) { FTraversalCount = aCount; }

private:
  void LookAheadNotify(TObject* aSender, TppCommunicator* aEventSender, TppEventID aEventID, TraParamList* aParams);
  void StopListening();

  bool FPending = false;
  bool FListening = false;
  std::string FLookAheadKey;
  int32_t FTraversalCount = 0;
  std::unique_ptr<TppCommunicator> FNotifyLink;
};

// The text of a system variable; page numbers and counts are filled in once known.
class TppDrawVar : public TppDrawText {
  DECLARE_CLASSINFO()
public:
  explicit TppDrawVar(TComponent* aOwner = nullptr);

  using TPersistent::Assign;
  void Assign(const TPersistent* aSource) override;
  // Dates and times equal any other date or time variable wherever it stands.
  bool IsEqual(const TppDrawCommand& aOther) const override;
  bool HasPendingValue() const override;
  bool UpdatePendingValue() override;

  TppVarType GetVarType() const { return FVarType; }
  void SetVarType(TppVarType aValue) { FVarType = aValue; }

private:
  TppVarType FVarType = TppVarType::vtDate;
};

// The text of the legacy calculation component.
class TppDrawCalc : public TppDrawText {
  DECLARE_CLASSINFO()
public:
  explicit TppDrawCalc(TComponent* aOwner = nullptr);

  using TPersistent::Assign;
  void Assign(const TPersistent* aSource) override;
  bool HasPendingValue() const override { return true; }
  bool UpdatePendingValue() override;

  TppCalcType GetCalcType() const { return FCalcType; }
  void SetCalcType(TppCalcType aValue) { FCalcType = aValue; }

private:
  TppCalcType FCalcType = TppCalcType::ctDate;
};

class TppDrawShape : public TppDrawCommand {
  DECLARE_CLASSINFO()
public:
  explicit TppDrawShape(TComponent* aOwner = nullptr);

  using TPersistent::Assign;
  void Assign(const TPersistent* aSource) override;
  bool IsEqual(const TppDrawCommand& aOther) const override;
  using TppDrawCommand::Draw;
  bool Draw(TppDevice& aDevice) const override;

  TBrush* GetBrush() const { return FBrush.get(); }
  void SetBrush(TBrush* aValue);
  TPen* GetPen() const { return FPen.get(); }
  void SetPen(TPen* aValue);
  TShapeType GetShapeType() const { return FShapeType; }
  void SetShapeType(TShapeType aValue) { FShapeType = aValue; }
  int32_t GetXCornerRound() const { return FXCornerRound; }
  void SetXCornerRound(int32_t aValue) { FXCornerRound = aValue; }
  int32_t GetYCornerRound() const { return FYCornerRound; }
  void SetYCornerRound(int32_t aValue) { FYCornerRound = aValue; }

private:
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
  TShapeType FShapeType = TShapeType::stRectangle;
  int32_t FXCornerRound = 0;
  int32_t FYCornerRound = 0;
};

// A line along one side of the command's box.
class TppDrawLine : public TppDrawCommand {
  DECLARE_CLASSINFO()
public:
  explicit TppDrawLine(TComponent* aOwner = nullptr);

  using TPersistent::Assign;
  void Assign(const TPersistent* aSource) override;
  bool IsEqual(const TppDrawCommand& aOther) const override;
  using TppDrawCommand::Draw;
  bool Draw(TppDevice& aDevice) const override;

  TppLinePositionType GetLinePosition() const { return FLinePosition; }
  void SetLinePosition(TppLinePositionType aValue) { FLinePosition = aValue; }
  TppLineStyleType GetLineStyle() const { return FLineStyle; }
  void SetLineStyle(TppLineStyleType aValue) { FLineStyle = aValue; }
  TPen* GetPen() const { return FPen.get(); }
  void SetPen(TPen* aValue);
  float GetWeight() const { return FWeight; }
  void SetWeight(float aValue) { FWeight = aValue; }

private:
  TppLinePositionType FLinePosition = TppLinePositionType::lpTop;
  TppLineStyleType FLineStyle = TppLineStyleType::lsSingle;
  std::unique_ptr<TPen> FPen;
  float FWeight = 0;
};

class TppDrawImage : public TppDrawCommand {
  DECLARE_CLASSINFO()
public:
  explicit TppDrawImage(TComponent* aOwner = nullptr);

  using TPersistent::Assign;
  void Assign(const TPersistent* aSource) override;
  using TppDrawCommand::Draw;
  bool Draw(TppDevice& aDevice) const override;

  bool GetCenter() const { return FCenter; }
  void SetCenter(bool aValue) { FCenter = aValue; }
  bool GetMaintainAspectRatio() const { return FMaintainAspectRatio; }
  void SetMaintainAspectRatio(bool aValue) { FMaintainAspectRatio = aValue; }
  TPicture* GetPicture() const { return FPicture.get(); }
  // Copies the picture.
  void SetPicture(TPicture* aValue);
  bool GetScale() const { return FScale; }
  void SetScale(bool aValue) { FScale = aValue; }
  bool GetStretch() const { return FStretch; }
  void SetStretch(bool aValue) { FStretch = aValue; }
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool aValue) { FTransparent = aValue; }
  bool GetDirectDraw() const { return FDirectDraw; }
  void SetDirectDraw(bool aValue) { FDirectDraw = aValue; }
  std::string GetImageName() const { return FImageName; }
  void SetImageName(const std::string& aValue) { FImageName = aValue; }
  bool GetStorePicture() const { return FStorePicture; }
  void SetStorePicture(bool aValue) { FStorePicture = aValue; }

  // The picture as a bitmap, made once on first demand: none for a metafile
  // or a graphic that cannot be drawn into one.
  TBitmap* GetBitmap();

private:
  bool FCenter = false;
  bool FMaintainAspectRatio = false;
  std::unique_ptr<TPicture> FPicture;
  bool FScale = false;
  bool FStretch = false;
  bool FTransparent = false;
  bool FDirectDraw = false;
  std::string FImageName;
  bool FStorePicture = true;
  bool FBitmapMade = false;
  std::unique_ptr<TBitmap> FBitmap;
};

// The page's outline: the report's outline tree as it stood at the end of
// the page, which it owns, copies deeply and streams as its child. At most
// one per page.
class TppOutlineDrawCommand final : public TppDrawCommand {
  DECLARE_CLASSINFO()
public:
  explicit TppOutlineDrawCommand(TComponent* aOwner = nullptr);
  ~TppOutlineDrawCommand() override;

  using TPersistent::Assign;
  // Copies only Completed and the node tree.
  void Assign(const TPersistent* aSource) override;
  // Completed and trees of the same shape and bookmarks.
  bool IsEqual(const TppDrawCommand& aOther) const override;
  using TppDrawCommand::Draw;
  bool Draw(TppDevice& aDevice) const override;
  void GetChildren(const TGetChildProc& aProc, TComponent* aRoot) override;

  // The outline is final: the report is complete.
  bool GetCompleted() const { return FCompleted; }
  void SetCompleted(bool aValue) { FCompleted = aValue; }
  // The tree, built from the snapshot when first asked for.
  TppOutlineNode* GetOutlineNode() const;
  // Takes ownership of the tree's root.
  void SetOutlineNode(TppOutlineNode* aRoot);
  // The tree as the snapshot has it, in place of the present one.
  void SetOutlineSnapshot(TppOutlineSnapshot aSnapshot);

private:
  bool FCompleted = false;
  mutable std::mutex FLock;  // devices on other threads may ask for the tree
  mutable TppOutlineSnapshot FSnapshot;
  mutable std::unique_ptr<TppOutlineNode> FOutlineNode;
};

// Text written at (x, y) turned by aAngle degrees, with a clear brush; the
// canvas's font and brush style are put back afterwards.
void ppTextOutRotated(TCanvas& aCanvas, const TFont& aFont, int32_t aX, int32_t aY, const std::string& aText,
                      int aAngle);
// Microns in inches, as the utInches view gives them.
float ppMMThousandthsToInches(int32_t aValue);
