#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Streams.h"
#include "report/devices/pdf/ppPDFUtils.h"
#include "report/model/ppSettings.h"

class TppDrawCommand;
class TppDrawImage;
class TppDrawLine;
class TppDrawShape;
class TppPDFRenderer;
class TppPDFXref;
class TppPrinter;

// A renderer class: the draw-command class it serves and how to make one.
struct TppPDFRendererClass {
  const TClassInfo& (*DrawCommandClass)();
  std::unique_ptr<TppPDFRenderer> (*Create)();
};

// Turns one draw command into content-stream operators appended to the page buffer. The device
// sets the references before each rendering; none is owned.
class TppPDFRenderer {
public:
  TppPDFRenderer() = default;
  TppPDFRenderer(const TppPDFRenderer&) = delete;
  TppPDFRenderer& operator=(const TppPDFRenderer&) = delete;
  virtual ~TppPDFRenderer() = default;

  // The command is of the class the renderer serves (or a descendant).
  virtual void SetDrawCommand(const TppDrawCommand& aCommand) = 0;
  virtual void Render() = 0;

  void SetXref(TppPDFXref* aXref) { FXref = aXref; }
  void SetStream(TMemoryStream* aStream) { FStream = aStream; }
  void SetPageHeight(double aPoints) { FPageHeight = aPoints; }
  void SetSettings(const TppPDFSettings* aSettings) { FSettings = aSettings; }
  void SetPrinter(TppPrinter* aPrinter) { FPrinter = aPrinter; }
  void WriteLine(std::string_view aText) {
    NewLine().Add(aText);
    WriteBuiltLine();
  }
  static std::string FormatNumber(double aValue) { return TppPDFUtils::FormatNumber(aValue); }
  // The number texts separated by blanks, then the operator: "x y m". Inline, so that the
  // operator's length is known where it is written.
  void WriteNumbers(std::initializer_list<double> aNumbers, std::string_view aOperator) {
    TppPDFLine& line = NewLine();
    for (double number : aNumbers) {
      line.AddNumber(number);
      line.Add(' ');
    }
    line.Add(aOperator);
    WriteBuiltLine();
  }
  // The text as an escaped string operand, then the operator: "(text) Tj".
  void WriteString(std::string_view aText, std::string_view aOperator) {
    TppPDFLine& line = NewLine();
    line.Add('(');
    line.AddEscaped(aText);
    line.Add(") ");
    line.Add(aOperator);
    WriteBuiltLine();
  }

protected:
  // The reused buffer, emptied unless held, for operators built in place; WriteBuiltLine ends
  // them and writes them unless held.
  TppPDFLine& NewLine() {
    if (!FHolding) FLine.Clear();
    return FLine;
  }
  void WriteBuiltLine() {
    FLine.Add("\r\n");
    if (!FHolding) Release();
  }
  // Keeps the lines written from now on until Release writes them in one piece: a text's
  // operators are a dozen short lines.
  void Hold() {
    FLine.Clear();
    FHolding = true;
  }
  void Release();
  // Hands this renderer's references to another that renders on its behalf.
  void ShareSetup(TppPDFRenderer& aOther) const;
  // The command's box in points, y up: left, right, bottom and top edges.
  struct TBox {
    double xL = 0, xR = 0, yB = 0, yT = 0;
  };
  TBox BoxOf(const TppDrawCommand& aCommand) const;
  void MoveTo(double x, double y) { WriteNumbers({x, y}, "m"); }
  void LineTo(double x, double y) { WriteNumbers({x, y}, "l"); }

  TppPDFXref* FXref = nullptr;
  TMemoryStream* FStream = nullptr;
  double FPageHeight = 0;
  const TppPDFSettings* FSettings = nullptr;
  TppPrinter* FPrinter = nullptr;

private:
  // The line being built, or the lines held, kept so that its memory serves every line.
  TppPDFLine FLine;
  bool FHolding = false;
};

// The renderers of one device, one per renderer class, and the process-wide registry of the
// classes by the draw-command class they serve.
class TppPDFRendererManager {
public:
  // Replaces any class registered for the same draw-command class.
  static void RegisterRenderer(const TppPDFRendererClass& aClass);
  static void UnregisterRenderer(const TppPDFRendererClass& aClass);
  // The class registered for the draw class, else for its nearest parent up to TppDrawCommand.
  static const TppPDFRendererClass* FindRendererClass(const TClassInfo& aDrawClass);

  TppPDFRenderer* GetRenderer(const TppDrawCommand& aCommand);
  TppPDFRenderer* GetRendererInstance(const TppPDFRendererClass& aClass);

private:
  std::vector<std::pair<const TppPDFRendererClass*, std::unique_ptr<TppPDFRenderer>>> FRenderers;
  const TClassInfo* FLastDrawClass = nullptr;
  TppPDFRenderer* FLastRenderer = nullptr;
};

class TppPDFRendererLine : public TppPDFRenderer {
public:
  static const TppPDFRendererClass& Class();
  void SetDrawCommand(const TppDrawCommand& aCommand) override;
  void Render() override;

private:
  const TppDrawLine* FLine = nullptr;
};

class TppPDFRendererShape : public TppPDFRenderer {
public:
  static const TppPDFRendererClass& Class();
  void SetDrawCommand(const TppDrawCommand& aCommand) override;
  void Render() override;

private:
  // Line width, dash and colours of the pen and brush.
  void WriteStyle(double aLineWidth);
  void WritePaint();
  void RenderRectangle();
  void RenderRoundRect();
  void RenderEllipse();
  double PenWidth() const;

  const TppDrawShape* FShape = nullptr;
};

class TppPDFRendererImage : public TppPDFRenderer {
public:
  static const TppPDFRendererClass& Class();
  void SetDrawCommand(const TppDrawCommand& aCommand) override;
  void Render() override;

  // Origin and size of the picture on the page, in points.
  struct TPlacement {
    double X = 0, Y = 0, Width = 0, Height = 0;
  };
  TPlacement CalcPlacement() const;

private:
  const TppDrawImage* FImage = nullptr;
};

// Draws any other command as a picture of its pixels on white.
class TppPDFRendererGeneric : public TppPDFRenderer {
public:
  TppPDFRendererGeneric();
  ~TppPDFRendererGeneric() override;
  static const TppPDFRendererClass& Class();
  void SetDrawCommand(const TppDrawCommand& aCommand) override;
  void Render() override;

private:
  const TppDrawCommand* FCommand = nullptr;
  std::vector<std::unique_ptr<TppDrawImage>> FImages;
  std::vector<std::unique_ptr<TppPDFRendererImage>> FRenderers;
};

// Registers the renderer classes of lines, shapes, images, texts and the raster fallback.
void ppRegisterPDFRenderers();
void ppUnregisterPDFRenderers();
