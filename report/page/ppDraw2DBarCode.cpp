/*
 * Turns the stored options of a 2-D barcode into an encoder and uses it to measure or paint the
 * symbol. CalcSize and PaintTo each build their own encoder through CreateEncoder, so no encoder
 * state survives between calls and a changed option takes effect at the next one. Both clear the
 * message first and fill it when the encoder throws E2DBarcodeError. Sizes are kept in thousandths
 * of a millimetre but worked out in screen pixels, so CalcSize and PaintTo convert in opposite
 * directions.
 */
#include "report/page/ppDraw2DBarCode.h"

#include "platform/core/SysUtils.h"
#include "report/model/ppPrinter.h"
#include "report/model/ppUnits.h"
#include "report/page/ppDevice.h"

using B = TppDraw2DBarCode;

// An Idents call belongs to the color property just before it in the chain, so a new property must
// not be put between the two.
IMPLEMENT_CLASSINFO(TppDraw2DBarCode,
                    (TClassInfo::Define<TppDraw2DBarCode, TppDrawCommand>("TppDraw2DBarCode")
                         .Property("Alignment", &B::GetAlignment, &B::SetAlignment)
                         .Property("AutoScale", &B::GetAutoScale, &B::SetAutoScale)
                         .Property("AutoSize", &B::GetAutoSize, &B::SetAutoSize)
                         .Property("BackgroundColor", &B::GetBackgroundColor, &B::SetBackgroundColor)
                         .Idents(&ColorToIdent, &IdentToColor)
                         .Property("BarCodeType", &B::GetBarCodeType, &B::SetBarCodeType)
                         .Property("BarHeight", &B::GetBarHeight, &B::SetBarHeight)
                         .Property("BarHeightToWidth", &B::GetBarHeightToWidth, &B::SetBarHeightToWidth)
                         .Property("BarWidth", &B::GetBarWidth, &B::SetBarWidth)
                         .Property("Caption", &B::GetCaption, &B::SetCaption)
                         .Property("CaptionLayout", &B::GetCaptionLayout, &B::SetCaptionLayout)
                         .Property("CarrierCountryCode", &B::GetCarrierCountryCode, &B::SetCarrierCountryCode)
                         .Property("CarrierPostalCode", &B::GetCarrierPostalCode, &B::SetCarrierPostalCode)
                         .Property("CarrierServiceClass", &B::GetCarrierServiceClass, &B::SetCarrierServiceClass)
                         .Property("Color", &B::GetColor, &B::SetColor)
                         .Idents(&ColorToIdent, &IdentToColor)
                         .Property("Data", &B::GetData, &B::SetData)
                         .Property("ECCLevel", &B::GetECCLevel, &B::SetECCLevel)
                         .Property("ExtendedSyntax", &B::GetExtendedSyntax, &B::SetExtendedSyntax)
                         .Property("Font", &B::GetFont, &B::SetFont)
                         .Property("HorPixelsPerMM", &B::GetHorPixelsPerMM, &B::SetHorPixelsPerMM)
                         .Property("Mode", &B::GetMode, &B::SetMode)
                         .Property("NumColumns", &B::GetNumColumns, &B::SetNumColumns)
                         .Property("NumRows", &B::GetNumRows, &B::SetNumRows)
                         .Property("QuietZone", &B::GetQuietZone, &B::SetQuietZone)
                         .Property("RelativeBarHeight", &B::GetRelativeBarHeight, &B::SetRelativeBarHeight)
                         .Property("Transparent", &B::GetTransparent, &B::SetTransparent).Default(false)
                         .Property("Truncated", &B::GetTruncated, &B::SetTruncated)
                         .Property("VerPixelsPerMM", &B::GetVerPixelsPerMM, &B::SetVerPixelsPerMM)))

std::unique_ptr<TppStCustom2DBarcode> TppSysToolsBarCodeFactory::CreateBarCode(Tpp2DBarCodeType aType) {
  if (aType == Tpp2DBarCodeType::bcMaxicode) return std::make_unique<TppStMaxiCodeBarcode>();
  // PDF417 is the fallback: a value other than bcMaxicode ends here too.
  return std::make_unique<TppStPDF417Barcode>();
}

TppDraw2DBarCode::TppDraw2DBarCode(TComponent* aOwner) : TppDrawCommand(aOwner), FFont(std::make_unique<TppFont>()) {}

TppDraw2DBarCode::~TppDraw2DBarCode() = default;

void TppDraw2DBarCode::Assign(const TPersistent* aSource) {
  TppDrawCommand::Assign(aSource);
  const auto* s = dynamic_cast<const TppDraw2DBarCode*>(aSource);
  // A source of another class has given only what the base Assign copies; the barcode options stay
  // as they were.
  if (!s) return;
  FAlignment = s->FAlignment;
  FAutoScale = s->FAutoScale;
  FAutoSize = s->FAutoSize;
  FBackgroundColor = s->FBackgroundColor;
  FBarCodeType = s->FBarCodeType;
  FBarHeight = s->FBarHeight;
  FBarWidth = s->FBarWidth;
  FCaption = s->FCaption;
  FCaptionLayout = s->FCaptionLayout;
  FCarrierCountryCode = s->FCarrierCountryCode;
  FCarrierPostalCode = s->FCarrierPostalCode;
  FCarrierServiceClass = s->FCarrierServiceClass;
  FColor = s->FColor;
  FData = s->FData;
  FECCLevel = s->FECCLevel;
  FExtendedSyntax = s->FExtendedSyntax;
  // Copies the contents into this command's own font, so the two commands can be changed or
  // destroyed independently.
  FFont->Assign(*s->FFont);
  FHorPixelsPerMM = s->FHorPixelsPerMM;
  FMode = s->FMode;
  FNumColumns = s->FNumColumns;
  FNumRows = s->FNumRows;
  FQuietZone = s->FQuietZone;
  FRelativeBarHeight = s->FRelativeBarHeight;
  FTransparent = s->FTransparent;
  FTruncated = s->FTruncated;
  FVerPixelsPerMM = s->FVerPixelsPerMM;
}

// Passes itself to the device's hook for this kind, and the hook's answer is the result: false
// from a device that does not override it.
bool TppDraw2DBarCode::Draw(TppDevice& aDevice) const { return aDevice.Draw2DBarCode(*this); }

void TppDraw2DBarCode::SetFont(TFont* aValue) {
  // The caller keeps its font, since only the contents are copied. Null is ignored, so FFont is
  // never empty.
  if (aValue) FFont->Assign(*aValue);
}

std::unique_ptr<TppStCustom2DBarcode> TppDraw2DBarCode::CreateEncoder(int32_t aWidth, int32_t aHeight) const {
  auto encoder = TppSysToolsBarCodeFactory::CreateBarCode(FBarCodeType);
  // CalcSize passes 0 x 0 to let the encoder keep its own size; PaintTo passes the size of the
  // command. If either value is zero or negative, neither is set.
  if (aWidth > 0 && aHeight > 0) encoder->SetSize(aWidth, aHeight);
  encoder->SetAlignment(FAlignment);
  encoder->SetBackgroundColor(FBackgroundColor);
  encoder->SetBarHeight(FBarHeight);
  encoder->SetBarWidth(FBarWidth);
  encoder->SetCaptionLayout(FCaptionLayout);
  // The casts choose the options by the encoder really made, so options of the other barcode type
  // stay stored here but are not handed over.
  if (auto* pdf = dynamic_cast<TppStPDF417Barcode*>(encoder.get())) {
    pdf->SetECCLevel(FECCLevel);
    pdf->SetNumColumns(FNumColumns);
    pdf->SetNumRows(FNumRows);
    pdf->SetTruncated(FTruncated);
  }
  if (auto* maxi = dynamic_cast<TppStMaxiCodeBarcode*>(encoder.get())) {
    maxi->SetCarrierCountryCode(FCarrierCountryCode);
    maxi->SetCarrierPostalCode(FCarrierPostalCode);
    maxi->SetCarrierServiceClass(FCarrierServiceClass);
    maxi->SetHorPixelsPerMM(FHorPixelsPerMM);
    maxi->SetVerPixelsPerMM(FVerPixelsPerMM);
    maxi->SetMode(FMode);
    maxi->SetAutoScale(FAutoScale);  // last: switching it off needs the sizes
  }
  encoder->SetCode(FData);
  encoder->SetExtendedSyntax(FExtendedSyntax);
  encoder->SetRelativeBarHeight(FRelativeBarHeight);
  encoder->SetQuietZone(FQuietZone);
  encoder->SetCaption(FCaption);
  encoder->SetColor(FColor);
  encoder->SetFont(*FFont);
  return encoder;
}

void TppDraw2DBarCode::CalcSize() {
  FMessage.clear();
  // Both stay 0 when CreateEncoder throws, so refused data gives a command converted from zero
  // pixels instead of one with its former size.
  int32_t w = 0, h = 0;
  try {
    auto encoder = CreateEncoder(0, 0);
    if (FBarCodeType == Tpp2DBarCodeType::bcMaxicode) {
      w = encoder->GetWidth();
      h = encoder->GetHeight();
    } else {
      // A PDF417 symbol's box holds a caption line, or a quiet zone in its place.
      TBitmap bitmap(1, 1);
      // Text height needs a canvas and no output device is at hand, so the caption is measured on
      // a one-pixel bitmap at that bitmap's resolution.
      TFont font;
      font.Assign(encoder->GetFont());
      font.SetPixelsPerInch(bitmap.PixelsPerInchY());
      bitmap.Canvas().Font().Assign(font);
      int32_t text = FCaption.empty() ? 0 : bitmap.Canvas().TextHeight(FCaption);
      if (text == 0) text = FQuietZone;
      w = encoder->GetBarCodeWidth() + 2 * FQuietZone;
      // With a quiet zone of 8 and no caption, the box is 16 pixels wider and 8 + 16 = 24 pixels
      // higher than the bars; a caption 13 pixels high makes that 13 + 16 = 29.
      h = text + encoder->GetBarCodeHeight() + 2 * FQuietZone;
    }
  } catch (const E2DBarcodeError& e) {
    FMessage = e.Message();
  }
  SetWidth(ppToMMThousandths(TppUnitType::utScreenPixels, ppHorizontal, nullptr, static_cast<float>(w)));
  SetHeight(ppToMMThousandths(TppUnitType::utScreenPixels, ppVertical, nullptr, static_cast<float>(h)));
}

void TppDraw2DBarCode::PaintTo(TCanvas& aCanvas, TPoint aOrigin, TPoint aResolution) const {
  // Cleared before the attempt, so that a message from an earlier failure does not outlive a
  // successful painting.
  FMessage.clear();
  // The size goes back to screen pixels, the unit CalcSize started from, whatever the device. The
  // resolution of the device goes only to the painting call, which gets it together with the
  // origin.
  const auto w = static_cast<int32_t>(
      Round(ppFromMMThousandths(GetWidth(), TppUnitType::utScreenPixels, ppHorizontal, nullptr)));
  const auto h = static_cast<int32_t>(
      Round(ppFromMMThousandths(GetHeight(), TppUnitType::utScreenPixels, ppVertical, nullptr)));
  try {
    CreateEncoder(w, h)->PaintToCanvasAtResolution(aCanvas, aOrigin, aResolution.X, aResolution.Y);
  } catch (const E2DBarcodeError& e) {
    FMessage = e.Message();
  }
}
