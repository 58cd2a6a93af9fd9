/*
 * Describes texts, calculations, images, lines, shapes, variables and barcodes to scripts by
 * pairing script names with getters, setters, methods and event ids. The IMPLEMENT_ADAPTER lines
 * link the adapters into a tree with text, image, graphic and barcode branches, and each table
 * holds the entries of its own level. A table is a function-local static, built on the first call
 * to its Table() and shared by later callers. An entry written with a getter alone gives the
 * script no setter.
 */
#include "script/raComponentRTTI.h"

#include "platform/graphics/Picture.h"
#include "report/data/ppDataPipeline.h"

IMPLEMENT_ADAPTER(TraTppCustomTextRTTI, TraTppComponentRTTI)
IMPLEMENT_ADAPTER(TraTppDBTextRTTI, TraTppCustomTextRTTI)
IMPLEMENT_ADAPTER(TraTppDBCalcRTTI, TraTppDBTextRTTI)
IMPLEMENT_ADAPTER(TraTppCustomImageRTTI, TraTppComponentRTTI)
IMPLEMENT_ADAPTER(TraTppDBImageRTTI, TraTppCustomImageRTTI)
IMPLEMENT_ADAPTER(TraTppCustomGraphicRTTI, TraTppComponentRTTI)
IMPLEMENT_ADAPTER(TraTppLineRTTI, TraTppCustomGraphicRTTI)
IMPLEMENT_ADAPTER(TraTppShapeRTTI, TraTppCustomGraphicRTTI)
IMPLEMENT_ADAPTER(TraTppVariableRTTI, TraTppCustomTextRTTI)
IMPLEMENT_ADAPTER(TraTppSystemVariableRTTI, TraTppCustomTextRTTI)
IMPLEMENT_ADAPTER(TraTppBarCodeRTTI, TraTppComponentRTTI)

namespace {

using D = TraDataType;
using E = TppEventID;

// Order values are 16-bit: a script's integer passes its low 16 bits.
int Low16(int32_t value) { return static_cast<int16_t>(value); }

}  // namespace

const TraAdapterTable& TraTppCustomTextRTTI::Table() {
  using C = TppCustomText;
  // SaveOrder is cut to 16 signed bits by Low16, so 40000 from a script arrives as -25536 and
  // 65537 as 1. The second list repeats names from the first, so renaming such a member means
  // changing both places. OnFormat is removed although this list does not add it; the call
  // therefore concerns an event from elsewhere.
  static const TraAdapterTable table =
      TraAdapterTable(
          {
              raProp<C>("AutoSize", &C::GetAutoSize, &C::SetAutoSize).Described(true),
              raProp<C>("CharWrap", &C::GetCharWrap, &C::SetCharWrap),
              raColor<C>("Color", &C::GetColor, &C::SetColor),
              raProp<C>("Description", &C::GetDescription),
              raProp<C>("RotatedOriginLeft", &C::RotatedOriginLeft),
              raProp<C>("RotatedOriginTop", &C::RotatedOriginTop),
              raProp<C>("SaveOrder", &C::GetSaveOrder, [](C* t, int32_t v) { t->SetSaveOrder(Low16(v)); }),
              raProp<C>("Save", &C::GetSave, &C::SetSave),
              raProp<C>("SaveLength", &C::GetSaveLength, &C::SetSaveLength),
              raProp<C>("Text", &C::GetText, &C::SetText),
              raProp<C>("Transparent", &C::GetTransparent, &C::SetTransparent),
              raEvent("OnGetText", E::evOnGetText),
          },
          {"RotatedOriginLeft", "RotatedOriginTop"})
          .RemoveEvent("OnFormat");
  return table;
}

const TraAdapterTable& TraTppDBTextRTTI::Table() {
  using C = TppDBText;
  // AlreadyPrinted, FirstPage and PriorValueSame are plain data members, so lambdas read them
  // where the other entries name accessor functions. These three, like FieldValue and PriorValue,
  // have no setter: a script can look at the printing state but not change it through this table.
  // The three remaining properties can be written.
  static const TraAdapterTable table(
      {
          raProp<C>("AlreadyPrinted", [](C* t) { return t->AlreadyPrinted; }),
          raProp<C>("BlankWhenZero", &C::GetBlankWhenZero, &C::SetBlankWhenZero),
          raProp<C>("FieldValue", &C::FieldValue),
          raProp<C>("FirstPage", [](C* t) { return t->FirstPage; }),
          raProp<C>("PriorValue", &C::PriorValue),
          raProp<C>("PriorValueSame", [](C* t) { return t->PriorValueSame; }),
          raProp<C>("ReprintOnSubsequent", &C::GetReprintOnSubsequent, &C::SetReprintOnSubsequent),
          raProp<C>("SuppressRepeatedValues", &C::GetSuppressRepeatedValues, &C::SetSuppressRepeatedValues),
      },
      {"FieldValue"});
  return table;
}

const TraAdapterTable& TraTppDBCalcRTTI::Table() {
  using C = TppDBCalc;
  // Value is handed out as a Variant, but a written Variant goes through AsDouble() first, so the
  // calculation receives a number whatever type the script used. Divisor is a data member too, and
  // needs a lambda for each direction. The lookahead methods work as a pair: GetLookAheadKey
  // returns a key, and GetLookAheadValue takes one and returns the value for it.
  static const TraAdapterTable table(
      {
          raProp<C>("Divisor", [](C* c) { return c->Divisor; }, [](C* c, double v) { c->Divisor = v; }),
          raProp<C>("Value", [](C* c) { return Variant(c->Value); },
                    [](C* c, const Variant& v) { c->Value = v.AsDouble(); })
              .Described(true),
          raProp<C>("DBCalcType", &C::GetDBCalcType, &C::SetDBCalcType),
          raMethod<C>("Clear", {}, [](C* c) { c->Clear(); }),
          raMethod<C>("GetLookAheadKey", {}, [](C* c) { return c->GetLookAheadKey(); }),
          raMethod<C>("GetLookAheadValue", {"const aLookAheadKey"},
                      [](C* c, const std::string& key) { return c->GetLookAheadValue(key); }),
          raEvent("OnCalc", E::evOnCalc),
          raEvent("OnGroupBreak", E::evOnGroupBreak),
      },
      {"Value", "Clear", "GetLookAheadKey", "GetLookAheadValue"});
  return table;
}

const TraAdapterTable& TraTppCustomImageRTTI::Table() {
  using C = TppCustomImage;
  // These settings sit at the base level of the image branch, so image adapters below it need not
  // repeat them. Each one has both a getter and a setter.
  static const TraAdapterTable table({
      raProp<C>("Center", &C::GetCenter, &C::SetCenter),
      raProp<C>("DirectDraw", &C::GetDirectDraw, &C::SetDirectDraw),
      raProp<C>("MaintainAspectRatio", &C::GetMaintainAspectRatio, &C::SetMaintainAspectRatio),
      raProp<C>("Stretch", &C::GetStretch, &C::SetStretch),
      raProp<C>("Transparent", &C::GetTransparent, &C::SetTransparent),
  });
  return table;
}

const TraAdapterTable& TraTppDBImageRTTI::Table() {
  using C = TppDBImage;
  // The setter is a lambda that fixes the argument type to TPicture*, and As() states the data
  // type as an object explicitly. Picture stands in the second list as well, so both spellings
  // must stay equal.
  static const TraAdapterTable table(
      {
          raProp<C>("Picture", &C::GetPicture, [](C* i, TPicture* p) { i->SetPicture(p); }).As(D::daObject),
          raEvent("OnGetPicture", E::evOnGetPicture),
      },
      {"Picture"});
  return table;
}

const TraAdapterTable& TraTppCustomGraphicRTTI::Table() {
  using C = TppCustomGraphic;
  // Brush and Pen are exchanged as object pointers. What happens to a pointer passed in is decided
  // by SetBrush and SetPen; the lambdas add nothing to it.
  static const TraAdapterTable table({
      raProp<C>("Brush", &C::GetBrush, [](C* g, TBrush* b) { g->SetBrush(b); }),
      raProp<C>("Pen", &C::GetPen, [](C* g, TPen* p) { g->SetPen(p); }),
  });
  return table;
}

const TraAdapterTable& TraTppLineRTTI::Table() {
  using C = TppLine;
  // Position here is the line's own setting, read with GetPosition(). TraTppRelativeRTTI uses the
  // same script name for something else, the value of Position() on a relative.
  static const TraAdapterTable table({
      raProp<C>("Position", &C::GetPosition, &C::SetPosition),
      raProp<C>("Style", &C::GetStyle, &C::SetStyle),
  });
  return table;
}

const TraAdapterTable& TraTppShapeRTTI::Table() {
  using C = TppShape;
  // The rest of what a shape offers, such as its brush and pen, is in the table of the parent
  // adapter.
  static const TraAdapterTable table({raProp<C>("Shape", &C::GetShape, &C::SetShape)});
  return table;
}

const TraAdapterTable& TraTppVariableRTTI::Table() {
  using C = TppVariable;
  // AsDateTime, AsDate and AsTime share one getter and one setter and differ only in the data type
  // given by As(), so a change to either accessor affects all three. AsChar hands the script the
  // first character of a string and wraps a written character into a string of length one.
  // CalcOrder passes through Low16, so 70000 becomes 4464. OldOnCalc is removed although only
  // OnCalc is added here.
  static const TraAdapterTable table =
      TraAdapterTable(
          {
              raProp<C>("AsBoolean", &C::AsBoolean, &C::SetAsBoolean),
              raProp<C>("AsChar", [](C* v) { return v->AsChar().front(); },
                        [](C* v, char c) { v->SetAsChar(std::string(1, c)); }),
              raProp<C>("AsCurrency", &C::AsCurrency, &C::SetAsCurrency),
              raProp<C>("AsDateTime", &C::AsDateTime, &C::SetAsDateTime).As(D::daDateTime),
              raProp<C>("AsDate", &C::AsDateTime, &C::SetAsDateTime).As(D::daDate),
              raProp<C>("AsDouble", &C::AsDouble, &C::SetAsDouble),
              raProp<C>("AsExtended", &C::AsExtended, &C::SetAsExtended),
              raProp<C>("AsInteger", &C::AsInteger, &C::SetAsInteger),
              raProp<C>("AsSingle", &C::AsSingle, &C::SetAsSingle),
              raProp<C>("AsString", &C::AsString, &C::SetAsString),
              raProp<C>("AsTime", &C::AsDateTime, &C::SetAsDateTime).As(D::daTime),
              raProp<C>("CalcOrder", &C::GetCalcOrder, [](C* v, int32_t o) { v->SetCalcOrder(Low16(o)); }),
              raProp<C>("CalcComponent", &C::GetCalcComponent, &C::SetCalcComponent),
              raProp<C>("CalcType", &C::GetCalcType, &C::SetCalcType),
              raProp<C>("DataType", &C::GetDataType, &C::SetDataType),
              raProp<C>("ResetComponent", &C::GetResetComponent, &C::SetResetComponent),
              raProp<C>("ResetType", &C::GetResetType, &C::SetResetType),
              raProp<C>("Value", &C::GetValue, &C::SetValue),
              raMethod<C>("SaveToCache", {"aCachePageNo"}, [](C* v, int32_t page) { v->SaveToCache(page); }),
              raEvent("OnCalc", E::evOnCalc),
              raEvent("OnReset", E::evOnReset),
          },
          {"SaveToCache", "AsBoolean", "AsChar", "AsCurrency", "AsDateTime", "AsDate", "AsDouble", "AsExtended",
           "AsInteger", "AsSingle", "AsString", "AsTime", "Value"})
          .RemoveEvent("OldOnCalc");
  return table;
}

const TraAdapterTable& TraTppSystemVariableRTTI::Table() {
  using C = TppSystemVariable;
  // This adapter descends from the text adapter and not from TraTppVariableRTTI, so the variable's
  // Value and typed As entries do not come with it. DataType can be set on a variable, but here it
  // has just a getter and is marked NotWritten.
  static const TraAdapterTable table({
      raProp<C>("VarType", &C::GetVarType, &C::SetVarType).Described(true),
      raProp<C>("DataType", &C::GetDataType).NotWritten(),
  });
  return table;
}

const TraAdapterTable& TraTppBarCodeRTTI::Table() {
  using C = TppBarCode;
  // Every entry is a getter and setter pair, so barcode rules such as valid data or widths are
  // left to the setters of TppBarCode. BarColor uses raColor, as the text's Color does, while the
  // other entries use raProp.
  static const TraAdapterTable table({
      raProp<C>("AddOnCode", &C::GetAddOnCode, &C::SetAddOnCode),
      raProp<C>("AutoEncode", &C::GetAutoEncode, &C::SetAutoEncode),
      raProp<C>("AutoSizeFont", &C::GetAutoSizeFont, &C::SetAutoSizeFont),
      raProp<C>("BarCodeType", &C::GetBarCodeType, &C::SetBarCodeType),
      raColor<C>("BarColor", &C::GetBarColor, &C::SetBarColor),
      raProp<C>("BarWidth", &C::GetBarWidth, &C::SetBarWidth),
      raProp<C>("BearerBars", &C::GetBearerBars, &C::SetBearerBars),
      raProp<C>("CalcCheckDigit", &C::GetCalcCheckDigit, &C::SetCalcCheckDigit),
      raProp<C>("Data", &C::GetData, &C::SetData),
      raProp<C>("Orientation", &C::GetOrientation, &C::SetOrientation),
      raProp<C>("PrintHumanReadable", &C::GetPrintHumanReadable, &C::SetPrintHumanReadable),
      raProp<C>("WideBarRatio", &C::GetWideBarRatio, &C::SetWideBarRatio),
  });
  return table;
}
