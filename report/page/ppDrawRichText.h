#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Streams.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "report/page/ppPage.h"

// A piece of rich text on the page: the component's whole RTF and the characters
// (StartCharPos to EndCharPos, inclusive) shown on this page.
class TppDrawRichText : public TppDrawCommand {
  DECLARE_CLASSINFO()
public:
  explicit TppDrawRichText(TComponent* aOwner = nullptr);

  using TPersistent::Assign;
  void Assign(const TPersistent* aSource) override;
  bool IsEqual(const TppDrawCommand& aOther) const override;
  bool Draw(TppDevice& aDevice) const override;
  // "RTFStream": a 32-bit little-endian byte count and the RTF bytes, always written.
  void DefineProperties(TFiler& aFiler) override;

  // Draws the range into aRect (pixels of a canvas of aResolution pixels per inch): the background
  // unless transparent, then the text. Borders are the device's. For devices and writers.
  void DrawTo(TCanvas& aCanvas, const TRect& aRect, TPoint aResolution) const;
  // The range drawn into a new metafile of the command's size in pixels of the shared printer
  // (with the setup of the command's page), or of the screen when the printer has no device
  // context; the background unless transparent, the text inside the border's lines. The
  // caller owns it.
  std::unique_ptr<TMetafile> AsMetafile() const;
  // The range's text in the active code page, paragraph ends as CR LF.
  std::string PlainText() const;
  // The range alone as RTF.
  std::string RangeRTF() const;
  // The range's lines as laid out in the command's width: text and offsets in microns from the
  // command's top-left corner (for text grids).
  struct TTextLine {
    std::string Text;
    int32_t Top = 0, Left = 0;
  };
  std::vector<TTextLine> TextLines() const;

  TMemoryStream* GetRichTextStream() const { return &FRichTextStream; }
  // The stream's bytes.
  std::string GetRichText() const;
  void SetRichText(const std::string& aRTF);
  int32_t GetStartCharPos() const { return FStartCharPos; }
  void SetStartCharPos(int32_t aValue) { FStartCharPos = aValue; }
  int32_t GetEndCharPos() const { return FEndCharPos; }
  void SetEndCharPos(int32_t aValue) { FEndCharPos = aValue; }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor aValue) { FColor = aValue; }
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool aValue) { FTransparent = aValue; }

private:
  void FillBackground(TCanvas& aCanvas, const TRect& aRect) const;

  mutable TMemoryStream FRichTextStream;
  int32_t FStartCharPos = -1;
  int32_t FEndCharPos = -1;
  TColor FColor = clWhite;
  bool FTransparent = false;
};
