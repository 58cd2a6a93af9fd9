#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Streams.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/richedit/RichEdit.h"

class TppDrawRichText;

// A rich-text item's range (StartCharPos to EndCharPos, inclusive, of the draw command's RTF) in
// the three forms the writers need: plain text, RTF, and drawn into a canvas. Every call reads
// the stream afresh.
class TExtraCustomRichEdit {
public:
  explicit TExtraCustomRichEdit(TMemoryStream* aStream) : Stream(aStream) {}
  virtual ~TExtraCustomRichEdit() = default;

  // The range's lines as they break in Width, each followed by CR LF.
  virtual void PlainText(std::string& S) = 0;
  // The range alone as an RTF document, without a final CR LF.
  virtual void RTFText(std::string& S) = 0;
  // Draws the range into R on C at p pixels per inch (the background unless Transparent). With
  // Resize the bitmap B is resized to 300 pixels per inch and R becomes the whole of it.
  virtual void DrawTo(TBitmap* /*B*/, TCanvas& /*C*/, int32_t /*p*/, bool /*Resize*/, TRect& /*R*/) {}

  TMemoryStream* Stream;  // the command's, not owned
  const TppDrawRichText* DrawCommand = nullptr;
  int32_t StartCharPos = -1, EndCharPos = -1;
  int32_t Width = 0;  // microns
  bool Transparent = false;
  TColor Color = clWhite;
};

// The access of the class library: each call loads the stream into a hidden control of its own,
// cut to the range for the texts, and draws through a metafile at the screen's resolution.
class TExtraRichEdit : public TExtraCustomRichEdit {
public:
  using TExtraCustomRichEdit::TExtraCustomRichEdit;
  void PlainText(std::string& S) override;
  void RTFText(std::string& S) override;
  void DrawTo(TBitmap* B, TCanvas& C, int32_t p, bool Resize, TRect& R) override;

protected:
  std::string StreamBytes() const;
  // With Resize, B grows to 300 pixels per inch and R becomes the whole of it; the resolution R is drawn at.
  static int32_t ResizeTarget(TBitmap* B, int32_t p, bool Resize, TRect& R);

private:
  std::unique_ptr<TRichEdit> LoadedControl() const;
};

// The access the export devices create: the report's RTF engine, whose lines break as on the
// page (45 twips in from the left) and which draws straight onto the canvas at its resolution.
class TExtraDeviceRichEdit : public TExtraRichEdit {
public:
  using TExtraRichEdit::TExtraRichEdit;
  void PlainText(std::string& S) override;
  void RTFText(std::string& S) override;
  void DrawTo(TBitmap* B, TCanvas& C, int32_t p, bool Resize, TRect& R) override;
};
