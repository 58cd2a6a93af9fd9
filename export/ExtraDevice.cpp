/*
 * Exports report pages by translating their draw commands into items on a format writer, which
 * produces the actual file. A job opens the file, copies the global options to the writer and
 * starts its document. Each page is then converted command by command and written if it yielded
 * items, and the end of the job finishes the document before the file is closed. A flag records
 * whether a document is open, so finishing and cancelling act on it at most once. The concrete
 * devices differ mainly in the writer their constructor installs.
 */
#include "export/ExtraDevice.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "export/ExtraUtils.h"
#include "export/GraphicFormat.h"
#include "export/HTMLFormat.h"
#include "export/PRNFormat.h"
#include "export/RTFFormat.h"
#include "export/WK1Format.h"
#include "export/XLSFormat.h"
#include "platform/core/SysUtils.h"
#include "platform/core/TypInfo.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppPrinter.h"
#include "report/page/ppDraw2DBarCode.h"
#include "report/page/ppDrawBarCode.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppDrawRichText.h"

IMPLEMENT_CLASSINFO(TExtraDevice, (TClassInfo::Define<TExtraDevice, TppFileDevice>("TExtraDevice")))

namespace {

// Reduces the report's data types to the writer's codes: 1 for dates and times, 3 for whole
// numbers, 4 for fractional ones and 0 for the rest.
uint8_t DataKindOf(TppDataType aType) {
  switch (aType) {
    case TppDataType::dtDate:
    case TppDataType::dtTime:
    case TppDataType::dtDateTime: return 1;
    case TppDataType::dtInteger:
    case TppDataType::dtLongint:
    case TppDataType::dtLargeInt: return 3;
    case TppDataType::dtSingle:
    case TppDataType::dtDouble:
    case TppDataType::dtExtended:
    case TppDataType::dtCurrency: return 4;
    default: return 0;
  }
}

// Alignments other than right and centred become 0.
uint8_t AlignmentOf(TppTextAlignment aAlignment) {
  switch (aAlignment) {
    case TppTextAlignment::taRightJustified: return 2;
    case TppTextAlignment::taCentered: return 1;
    default: return 0;
  }
}

// A single check-mark character of a Wingdings face draws a check box.
bool IsCheckBox(const TppDrawText& aText) {
  // Compares nine characters without regard to case, so faces such as "Wingdings 2" match too. The
  // character goes through unsigned char because codes above 127 would be negative where char is
  // signed.
  if (UpperCase(aText.GetFont()->GetName().substr(0, 9)) != "WINGDINGS" || aText.GetText().size() != 1) return false;
  const auto code = static_cast<unsigned char>(aText.GetText()[0]);
  return code == 168 || (code >= 251 && code <= 254);
}

void ConvertText(TExtraFormat& aWriter, const TppDrawText& aText) {
  // The add methods take top before left, unlike the usual x, y order. The writer keeps the item
  // in its list, and it is filled in place.
  TReportTextItem* item = aWriter.AddTextItem(aText.GetTop(), aText.GetLeft(), aText.GetWidth(), aText.GetHeight());
  item->Text = aText.GetText();
  item->Leading = aText.GetLeading();
  item->AutoSize = aText.GetAutoSize();
  item->IsMemo = aText.GetIsMemo();
  item->WordWrap = aText.GetWordWrap();
  item->Color = aText.GetColor();
  item->Transparent = aText.GetTransparent();
  item->TabStops.Assign(aText.GetTabStopPositions());
  // The wrapped lines are passed along in addition to the full text set above.
  for (const TppDrawText::TLine& line : aText.GetLines()) item->WrappedText.Add(line.Text);
  item->DataKind = DataKindOf(aText.GetDataType());
  item->Alignment = AlignmentOf(aText.GetTextAlignment());
  if (IsCheckBox(aText)) item->Kind = ikCheckBox;
  item->Font.Assign(aText.GetFont());
  // The size can be negative, a convention of font heights, while the item gets its magnitude.
  // This has to follow Assign, which would overwrite it.
  item->Font.SetSize(std::abs(aText.GetFont()->GetSize()));
  item->Angle = GetAngle(aText);
}

void ConvertLine(TExtraFormat& aWriter, const TppDrawLine& aLine) {
  TReportLineItem* item = aWriter.AddLineItem(aLine.GetTop(), aLine.GetLeft(), aLine.GetWidth(), aLine.GetHeight());
  item->Pen.Assign(aLine.GetPen());
  // In the default rounding mode halves go to the even number: 1.5 and 2.5 both become 2.
  item->Weight = static_cast<int32_t>(std::nearbyint(aLine.GetWeight()));
  switch (aLine.GetLinePosition()) {
    case TppLinePositionType::lpTop: item->Position = lpkTop; break;
    case TppLinePositionType::lpBottom: item->Position = lpkBottom; break;
    case TppLinePositionType::lpLeft: item->Position = lpkLeft; break;
    case TppLinePositionType::lpRight: item->Position = lpkRight; break;
  }
  item->DoubleLine = aLine.GetLineStyle() == TppLineStyleType::lsDouble;
}

void ConvertShape(TExtraFormat& aWriter, const TppDrawShape& aShape) {
  TReportShapeItem* item = aWriter.AddShapeItem(aShape.GetTop(), aShape.GetLeft(), aShape.GetWidth(), aShape.GetHeight());
  item->Pen.Assign(aShape.GetPen());
  item->Brush.Assign(aShape.GetBrush());
  item->XCornerRound = aShape.GetXCornerRound();
  item->YCornerRound = aShape.GetYCornerRound();
  switch (aShape.GetShapeType()) {
    case TShapeType::stRectangle: item->ShapeKind = skRectangle; break;
    case TShapeType::stSquare: item->ShapeKind = skSquare; break;
    case TShapeType::stRoundRect: item->ShapeKind = skRoundRect; break;
    case TShapeType::stRoundSquare: item->ShapeKind = skRoundSquare; break;
    case TShapeType::stEllipse: item->ShapeKind = skEllipse; break;
    case TShapeType::stCircle: item->ShapeKind = skCircle; break;
  }
}

void ConvertImage(TExtraFormat& aWriter, const TppDrawImage& aImage) {
  // An empty picture adds no item, so a page holding nothing else counts as empty and is not
  // written.
  if (aImage.GetPicture()->GetWidth() == 0) return;
  TReportImageItem* item = aWriter.AddImageItem(aImage.GetTop(), aImage.GetLeft(), aImage.GetWidth(), aImage.GetHeight());
  item->Stretch = aImage.GetStretch();
  item->MaintainAspectRatio = aImage.GetMaintainAspectRatio();
  item->Center = aImage.GetCenter();
  item->Scale = aImage.GetScale();
  item->Transparent = aImage.GetTransparent();
  item->Picture.Assign(aImage.GetPicture());
}

// A barcode with data becomes a picture item that keeps its shape.
template <class TCommand>
void ConvertBarCode(TExtraFormat& aWriter, const TCommand& aBarCode,
                    void (*aRender)(TReportImageItem&, const TCommand&)) {
  // Shared by both kinds of barcode: the given function paints the symbol into the item's picture.
  // Without data no item is added.
  if (aBarCode.GetData().empty()) return;
  TReportImageItem* item =
      aWriter.AddImageItem(aBarCode.GetTop(), aBarCode.GetLeft(), aBarCode.GetWidth(), aBarCode.GetHeight());
  item->Kind = ikBarCode;
  item->Stretch = true;
  item->MaintainAspectRatio = true;
  aRender(*item, aBarCode);
}

}  // namespace

// Paints the symbol at the shared printer's resolution, in a bitmap as large as the command's own
// rectangle.
void Render2DBarCode(TReportImageItem& aItem, const TppDraw2DBarCode& aBarCode) {
  const TppCustomPrinter::TPoint ppi = ppGetSharedPrinter()->GetPixelsPerInch();
  const auto pixels = [](int32_t aMicrons, int aPpi) {
    // Microns to pixels, 25400 to the inch: 50800 at 300 pixels per inch gives 600. At least 1, so
    // a very small symbol still has a bitmap to paint on.
    return std::max<int32_t>(1, static_cast<int32_t>(Round(aMicrons / 25400.0 * aPpi)));
  };
  TBitmap bitmap(pixels(aBarCode.GetWidth(), ppi.X), pixels(aBarCode.GetHeight(), ppi.Y), TPixelFormat::pf1bit);
  bitmap.SetPixelsPerInch(ppi.X, ppi.Y);
  // A transparent symbol lies on the white of the page.
  FillWhite(bitmap);
  aBarCode.PaintTo(bitmap.Canvas(), TPoint{0, 0}, TPoint{ppi.X, ppi.Y});
  aItem.Picture.Assign(&bitmap);
}

void RenderBarCode(TReportImageItem& aItem, const TppDrawBarCode& aBarCode) {
  const TppCustomPrinter::TPoint ppi = ppGetSharedPrinter()->GetPixelsPerInch();
  const TPoint resolution{ppi.X, ppi.Y};
  // Encoding rewrites the data and measuring the font: the page keeps its command as it was.
  TppDrawBarCode bar;
  bar.Assign(&aBarCode);
  // The size is unknown until the bars are measured, and measuring needs a canvas, so a bitmap of
  // one pixel supplies it and is enlarged afterwards.
  TBitmap bitmap(1, 1, TPixelFormat::pf1bit);
  bitmap.SetPixelsPerInch(resolution.X, resolution.Y);
  bar.CalcSizeForCanvas(bitmap.Canvas());
  const int32_t along = bar.GetSymbolWidth(), across = bar.GetSymbolHeight();
  // The symbol is measured along and across its bars, so a turned one swaps width and height. The
  // resize has to come before the white fill, or the added area would not be covered by it.
  bitmap.SetSize(bar.IsTurned() ? across : along, bar.IsTurned() ? along : across);
  // A transparent symbol lies on the white of the page.
  FillWhite(bitmap);
  bitmap.Canvas().Pen().SetColor(clBlack);
  bar.DrawBarCode(&bitmap.Canvas(), 0, 0, resolution, true);
  aItem.Picture.Assign(&bitmap);
}

// Looks the property up by name through type information, so it works for classes that have no
// angle: those, and any whose Angle is not an integer, give 0.
int32_t GetAngle(const TObject& aObject) {
  const TPropInfo* info = GetPropInfo(&aObject, "Angle");
  return info && info->Kind == TTypeKind::tkInteger ? static_cast<int32_t>(GetOrdProp(&aObject, "Angle")) : 0;
}

TExtraDevice::TExtraDevice(TComponent* aOwner) : TppFileDevice(aOwner) {}
TExtraDevice::~TExtraDevice() = default;

void TExtraDevice::StartJob() {
  // A format whose writer is not part of this build refuses the job before any file is made.
  if (!FWriter) throw EPrintError("Cannot export to " + Description() + ": this format is not supported.");
  // The base class opens the output, so its StartJob has to run before the stream and file name
  // are handed to the writer.
  SetCreateFile(true);
  TppFileDevice::StartJob();
  FWriter->Stream = GetStream();
  FWriter->FileName = GetFileName();
  TZiderIvavozaOptions& global = ZiderIvavozaOptions();
  // The shared options are refreshed and then copied, so later changes to them do not reach a
  // document under way. The copy has to be in place before StartDocument.
  global.TakeFromNewestComponent();
  FWriter->GlobalOptions.AssignFrom(global);
  FWriter->StartDocument();
  // Set only after StartDocument has returned, so that EndJob and CancelJob call the writer only
  // for a document that began.
  FDocumentStarted = true;
}

void TExtraDevice::ReceivePage(TppPage* aPage) {
  // Stored before the base call, so that whatever runs from there already sees this page.
  FCurrentPage = aPage;
  TppFileDevice::ReceivePage(aPage);
}

// The items are collected first, then the page's dimensions, and only then is the writer asked to
// put the page out. A page that added no items leaves no trace in the document.
void TExtraDevice::WritePage(TppPage* aPage) {
  if (!ConvertPage(*aPage)) return;
  FillPageInfo(*aPage);
  FWriter->StartPage();
  FWriter->EndPage();
}

// The document is finished first, while the writer can still use the stream; the base class ends
// the job after that.
void TExtraDevice::EndJob() {
  FinishDocument();
  TppFileDevice::EndJob();
}

// An EndJob for formats that may leave their main file empty. The size is tested after the
// document is finished, since finishing may still write to it, and before the base class ends the
// job.
void TExtraDevice::EndJobRemovingEmptyFile() {
  FinishDocument();
  if (GetStream() && GetStream()->Size() == 0) DiscardFile();
  TppFileDevice::EndJob();
}

void TExtraDevice::CancelJob() {
  if (FDocumentStarted) {
    // Cleared before the writer is called, so a second cancel does not reach it again.
    FDocumentStarted = false;
    FWriter->CancelDocument();
  }
  TppFileDevice::CancelJob();
}

// Ends the document once; later calls return at once. If the writer throws, the document is
// cancelled, the partial file discarded and the base job ended here, because the exception leaves
// EndJob before its own call to the base class.
void TExtraDevice::FinishDocument() {
  if (!FDocumentStarted) return;
  FDocumentStarted = false;
  try {
    FWriter->EndDocument();
  } catch (...) {
    FWriter->CancelDocument();
    DiscardFile();
    TppFileDevice::EndJob();
    throw;
  }
}

// Compares the item count before and after, since the draw methods return true even when they add
// nothing, as for an empty picture. The difference also holds when earlier items are still in the
// list.
bool TExtraDevice::ConvertPage(TppPage& aPage) {
  const size_t before = FWriter->Items.size();
  DrawEveryCommand(aPage);
  return FWriter->Items.size() > before;
}

bool TExtraDevice::DrawText(const TppDrawText& aText) {
  ConvertText(*FWriter, aText);
  return true;
}

bool TExtraDevice::DrawMemoText(const TppDrawText& aText) {
  ConvertText(*FWriter, aText);
  return true;
}

bool TExtraDevice::DrawShape(const TppDrawShape& aShape) {
  ConvertShape(*FWriter, aShape);
  return true;
}

bool TExtraDevice::DrawLine(const TppDrawLine& aLine) {
  ConvertLine(*FWriter, aLine);
  return true;
}

bool TExtraDevice::DrawImage(const TppDrawImage& aImage) {
  ConvertImage(*FWriter, aImage);
  return true;
}

bool TExtraDevice::DrawBarCode(const TppDrawBarCode& aBarCode) {
  ConvertBarCode(*FWriter, aBarCode, &RenderBarCode);
  return true;
}

bool TExtraDevice::Draw2DBarCode(const TppDraw2DBarCode& aBarCode) {
  ConvertBarCode(*FWriter, aBarCode, &Render2DBarCode);
  return true;
}

bool TExtraDevice::DrawRichText(const TppDrawRichText& aRichText) {
  TReportRichTextItem* item =
      FWriter->AddRichTextItem(aRichText.GetTop(), aRichText.GetLeft(), aRichText.GetWidth(), aRichText.GetHeight());
  item->Transparent = aRichText.GetTransparent();
  item->Color = aRichText.GetColor();
  // The item gets an accessor to the rich text instead of converted text. It carries the range of
  // characters this command shows, which matters when one text is spread over several commands. It
  // also keeps a plain pointer to the command, so the page has to live as long as the accessor
  // uses it.
  auto access = std::make_unique<TExtraDeviceRichEdit>(aRichText.GetRichTextStream());
  access->DrawCommand = &aRichText;
  access->StartCharPos = aRichText.GetStartCharPos();
  access->EndCharPos = aRichText.GetEndCharPos();
  access->Width = aRichText.GetWidth();
  access->Transparent = aRichText.GetTransparent();
  access->Color = aRichText.GetColor();
  item->RichEdit = std::move(access);
  return true;
}

// Refills the writer's single page record, so the values hold for the current page only. The
// measures are copied without conversion, in the unit of the page definition.
void TExtraDevice::FillPageInfo(const TppPage& aPage) {
  const TppPageDef& def = *aPage.GetPageDef();
  TPageInfo& info = FWriter->PageInfo;
  info.Width = def.mmWidth;
  info.Height = def.mmHeight;
  info.MarginTop = def.mmMarginTop;
  info.MarginLeft = def.mmMarginLeft;
  info.MarginBottom = def.mmMarginBottom;
  info.MarginRight = def.mmMarginRight;
  info.Landscape = aPage.GetPrinterSetup()->GetOrientation() == TPrinterOrientation::poLandscape;
  info.DocumentName = aPage.GetDocumentName();
  info.LastPage = aPage.GetLastPage();
}

// The concrete devices

#define EXTRA_DEVICE_IMPL(Class, Parent)                                                  \
  IMPLEMENT_CLASSINFO(Class, (TClassInfo::Define<Class, Parent>(#Class)))                 \
  Class::Class(TComponent* aOwner) : Parent(aOwner) {}

// Defines the class information and a constructor that installs the writer. The plain form above
// installs none and leaves the device with whatever its parent set.
#define EXTRA_WRITER_DEVICE_IMPL(Class, Writer)                                           \
  IMPLEMENT_CLASSINFO(Class, (TClassInfo::Define<Class, TExtraDevice>(#Class)))           \
  Class::Class(TComponent* aOwner) : TExtraDevice(aOwner) { SetWriter(std::make_unique<Writer>()); }

// TPDFDevice uses the plain form with TExtraDevice as parent, so it gets no writer here and
// StartJob refuses its jobs. TXHTMLDevice is spelled out below because it derives from THTMLDevice
// and then replaces the writer that constructor installed.
EXTRA_WRITER_DEVICE_IMPL(TWK1Device, TWK1Format)
EXTRA_WRITER_DEVICE_IMPL(TWQ1Device, TWQ1Format)
EXTRA_WRITER_DEVICE_IMPL(TXLSDevice, TXLSFormat)
EXTRA_WRITER_DEVICE_IMPL(TRTFDevice, TRTFFormat)
EXTRA_DEVICE_IMPL(TPDFDevice, TExtraDevice)
EXTRA_WRITER_DEVICE_IMPL(TPRNDevice, TPRNFormat)
EXTRA_WRITER_DEVICE_IMPL(THTMLDevice, THTMLFormat)

IMPLEMENT_CLASSINFO(TXHTMLDevice, (TClassInfo::Define<TXHTMLDevice, THTMLDevice>("TXHTMLDevice")))
TXHTMLDevice::TXHTMLDevice(TComponent* aOwner) : THTMLDevice(aOwner) { SetWriter(std::make_unique<TXHTMLFormat>()); }

IMPLEMENT_CLASSINFO(TGraphicDevice, (TClassInfo::Define<TGraphicDevice, TExtraDevice>("TGraphicDevice")))
TGraphicDevice::TGraphicDevice(TComponent* aOwner) : TExtraDevice(aOwner) {
  SetWriter(std::make_unique<TGraphicFormat>());
}

#undef EXTRA_DEVICE_IMPL
#undef EXTRA_WRITER_DEVICE_IMPL

void ppRegisterExportDevices() {
  // The result is not used; the call makes sure the shared options have been accessed before a
  // device is registered.
  ZiderIvavozaOptions();
  ppRegisterDeviceClass<TWK1Device>();
  ppRegisterDeviceClass<TWQ1Device>();
  ppRegisterDeviceClass<TXLSDevice>();
  ppRegisterDeviceClass<TGraphicDevice>();
  ppRegisterDeviceClass<THTMLDevice>();
  ppRegisterDeviceClass<TXHTMLDevice>();
  ppRegisterDeviceClass<TRTFDevice>();
  ppRegisterDeviceClass<TPDFDevice>();
  ppRegisterDeviceClass<TPRNDevice>();
}

// Mirrors the registration list; a device added there has to be added here too, or it stays
// registered.
void ppUnregisterExportDevices() {
  ppUnregisterDeviceClass<TWK1Device>();
  ppUnregisterDeviceClass<TWQ1Device>();
  ppUnregisterDeviceClass<TXLSDevice>();
  ppUnregisterDeviceClass<TGraphicDevice>();
  ppUnregisterDeviceClass<THTMLDevice>();
  ppUnregisterDeviceClass<TXHTMLDevice>();
  ppUnregisterDeviceClass<TRTFDevice>();
  ppUnregisterDeviceClass<TPDFDevice>();
  ppUnregisterDeviceClass<TPRNDevice>();
}
