/*
 * Publishes the properties of the 2-D barcode components and turns their state into draw commands.
 * A changed option or text leads to AdjustSize, which fills a temporary command through
 * PropertiesToDrawCommand and takes the component's size from it. Filling a command also records
 * its encoding message, so an edit can end in a message box. While a template is being read,
 * sizing is skipped; Loaded fills in values the template lacked and then sizes once. The
 * data-aware class takes its text from a pipeline field through the virtual GetData, which the
 * caption and the command both use.
 */
#include "report/components/pp2DBarCode.h"

#include "platform/core/Application.h"
#include "report/components/ppBarCode.h"
#include "report/data/ppDataPipeline.h"

using C = TppCustom2DBarCode;

namespace {

// The symbol options, which both concrete classes publish.
template <class B>
B& Options(B& aInfo) {
  // A Default or Idents call belongs to the Property call just before it, so a new property must
  // not be put between them. The defaults repeat the field initializers in the class and must stay
  // equal to them, since a value equal to its default is left out when written.
  return aInfo.Property("BarCodeType", &C::GetBarCodeType, &C::SetBarCodeType)
      .Property("AutoScale", &C::GetAutoScale, &C::SetAutoScale)
      .Default(true)
      .Property("BackgroundColor", &C::GetBackgroundColor, &C::SetBackgroundColor)
      .Idents(&ColorToIdent, &IdentToColor)
      .Default(clWhite)
      // Written whatever its value: the original left out 2, which read back as 8.
      .Property("BarHeight", &C::GetBarHeight, &C::SetBarHeight)
      .Property("BarWidth", &C::GetBarWidth, &C::SetBarWidth)
      .Default(2)
      .Property("CaptionLayout", &C::GetCaptionLayout, &C::SetCaptionLayout)
      .Default(TTextLayout::tlBottom)
      .Property("CarrierCountryCode", &C::GetCarrierCountryCode, &C::SetCarrierCountryCode)
      .Default(0)
      .Property("CarrierPostalCode", &C::GetCarrierPostalCode, &C::SetCarrierPostalCode)
      .Property("CarrierServiceClass", &C::GetCarrierServiceClass, &C::SetCarrierServiceClass)
      .Default(0)
      .Property("ECCLevel", &C::GetECCLevel, &C::SetECCLevel)
      .Default(TStPDF417ECCLevels::ecAuto)
      .Property("ExtendedSyntax", &C::GetExtendedSyntax, &C::SetExtendedSyntax)
      .Default(true)
      .Property("HorPixelsPerMM", &C::GetHorPixelsPerMM, &C::SetHorPixelsPerMM)
      .Property("Mode", &C::GetMode, &C::SetMode)
      .Default(TStMaxiCodeMode::cmMode4)
      .Property("NumColumns", &C::GetNumColumns, &C::SetNumColumns)
      .Default(0)
      .Property("NumRows", &C::GetNumRows, &C::SetNumRows)
      .Default(0)
      .Property("PrintHumanReadable", &C::GetPrintHumanReadable, &C::SetPrintHumanReadable)
      .Default(true)
      .Property("QuietZone", &C::GetQuietZone, &C::SetQuietZone)
      .Default(8)
      .Property("RelativeBarHeight", &C::GetRelativeBarHeight, &C::SetRelativeBarHeight)
      .Default(false)
      .Property("Truncated", &C::GetTruncated, &C::SetTruncated)
      .Default(false)
      .Property("VerPixelsPerMM", &C::GetVerPixelsPerMM, &C::SetVerPixelsPerMM);
}

// Registers a concrete class under the shared base with all symbol options already added; the
// caller chains on only what differs, such as Data or DataField.
template <class T>
auto Define2D(const char* aName) {
  auto info = TClassInfo::Define<T, TppCustom2DBarCode>(aName);
  Options(info);
  return info;
}

}  // namespace

// The inherited properties are published once here. Position and size are marked as not stored;
// the size is worked out again from the symbol by AdjustSize.
IMPLEMENT_CLASSINFO(TppCustom2DBarCode,
                    (TClassInfo::Define<TppCustom2DBarCode, TppCustomComponent>("TppCustom2DBarCode")
                         .Property("Alignment", &TppPrintable::GetAlignment, &TppPrintable::SetAlignment)
                         .Default(TAlignment::taLeftJustify)
                         .Property("AutoSize", &TppPrintable::GetAutoSize, &TppPrintable::SetAutoSize)
                         .Default(true)
                         .Property("Border", &TppPrintable::GetBorder, &TppPrintable::SetBorder)
                         // Written whatever its value: the original left out white, which read back as black.
                         .Property("Color", &TppPrintable::GetColor, &TppPrintable::SetColor)
                         .Idents(&ColorToIdent, &IdentToColor)
                         .Property("Font", &TppPrintable::GetFont, &TppPrintable::SetFont)
                         .Event("OnDrawCommandClick", &TppPrintable::OnDrawCommandClick)
                         .Event("OnDrawCommandCreate", &TppPrintable::OnDrawCommandCreate)
                         .Property("ReprintOnOverFlow", &TppPrintable::GetReprintOnOverFlow,
                                   &TppPrintable::SetReprintOnOverFlow)
                         .Default(false)
                         .Property("Transparent", &TppPrintable::GetTransparent, &TppPrintable::SetTransparent)
                         .Default(false)
                         .Property("Visible", &TppPrintable::GetVisible, &TppPrintable::SetVisible)
                         .Default(true)
                         .Property("Height", &TppPrintable::GetHeight, &TppPrintable::SetHeight)
                         .Stored(false)
                         .Property("Left", &TppPrintable::GetLeft, &TppPrintable::SetLeft)
                         .Stored(false)
                         .Property("Top", &TppPrintable::GetTop, &TppPrintable::SetTop)
                         .Stored(false)
                         .Property("Width", &TppPrintable::GetWidth, &TppPrintable::SetWidth)
                         .Stored(false)))

IMPLEMENT_CLASSINFO(Tpp2DBarCode,
                    (Define2D<Tpp2DBarCode>("Tpp2DBarCode").Property("Data", &C::GetDataText, &C::SetData)))

IMPLEMENT_CLASSINFO(TppDB2DBarCode,
                    (Define2D<TppDB2DBarCode>("TppDB2DBarCode")
                         .Property("DataField", &TppPrintable::GetDataField, &TppPrintable::SetDataField)
                         .Property("DataPipeline", &TppPrintable::DataPipeline, &TppPrintable::SetDataPipeline)))

// TppCustom2DBarCode

TppCustom2DBarCode::TppCustom2DBarCode(TComponent* aOwner) : TppCustomComponent(aOwner) {
  SetDrawCommandClass(&TppDraw2DBarCode::ClassInfo());
  // The qualified call goes past this class's SetColor, which also tracks colours read from a
  // template. A component made in code therefore starts black, while Loaded turns one whose
  // template names no colour white.
  TppPrintable::SetColor(clBlack);
  InitAutoSize(true);
}

std::string TppCustom2DBarCode::GetData() { return FData; }

// GetData is virtual, so the caption of a data-aware barcode follows the field's value rather than
// FData.
std::string TppCustom2DBarCode::GetCaption() { return FPrintHumanReadable ? GetData() : std::string(); }

// Changing the type outside loading discards the current text for the default one, so code that
// sets both must set the type first. FData is assigned directly to keep this a single property
// change.
void TppCustom2DBarCode::SetBarCodeType(Tpp2DBarCodeType aValue) {
  if (aValue == FBarCodeType) return;
  BeforePropertyChange("BarCodeType");
  FBarCodeType = aValue;
  // While loading the text is kept, so the type and the data may be read in either order.
  if (!IsReadingOrLoading()) FData = DefaultData();
  AdjustSize();
  PropertyChanged();
}

void TppCustom2DBarCode::SetBarHeight(int32_t aValue) {
  // Marked before SetOption, which returns early on an equal value. A template that says 8 matches
  // the initial 8; were the mark set only on a change, Loaded would turn that 8 into 2.
  if (IsReadingOrLoading()) FBarHeightRead = true;
  SetOption(FBarHeight, aValue, "BarHeight");
}

void TppCustom2DBarCode::SetColor(TColor aValue) {
  // Set even when the colour read equals the current one, so that Loaded does not replace a black
  // that was read with white.
  if (IsReadingOrLoading()) FColorRead = true;
  TppCustomComponent::SetColor(aValue);
}

void TppCustom2DBarCode::SetData(const std::string& aValue) {
  if (aValue == FData) return;
  BeforePropertyChange("Data");
  FData = aValue;
  AdjustSize();
  // A data-aware component's text changes with its data, not through an edit, so it raises no
  // PropertyChanged here; SetDataField raises its own.
  if (!IsDataAware()) PropertyChanged();
}

// A template of the original leaves out a bar height of 2 and a white
// colour; what it leaves out held those values.
void TppCustom2DBarCode::Loaded() {
  // Both values are settled before the final AdjustSize, since the bar height goes into the
  // measured command. That call comes after the inherited Loaded because AdjustSize does nothing
  // while the component still counts as loading.
  if (!FBarHeightRead) FBarHeight = 2;
  if (!FColorRead) TppPrintable::SetColor(clWhite);
  TppCustomComponent::Loaded();
  AdjustSize();
}

// Measures by filling a throwaway command exactly as for output, so the component and its printed
// symbol are sized by the same rules. The inner call may show the message box of NoteEncoding.
void TppCustom2DBarCode::AdjustSize() {
  if (IsReadingOrLoading()) return;
  TppDraw2DBarCode command;
  PropertiesToDrawCommand(&command);
  SetmmWidth(command.GetWidth());
  SetmmHeight(command.GetHeight());
  NotifyChange();
}

void TppCustom2DBarCode::PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) {
  TppCustomComponent::PropertiesToDrawCommand(aDrawCommand);
  // A command of another class, or a null one, gets nothing beyond what the inherited method does.
  auto* command = dynamic_cast<TppDraw2DBarCode*>(aDrawCommand);
  if (!command) return;
  command->SetAlignment(GetAlignment());
  command->SetAutoScale(FAutoScale);
  command->SetAutoSize(GetAutoSize());
  command->SetBackgroundColor(FBackgroundColor);
  command->SetBarCodeType(FBarCodeType);
  command->SetBarHeight(FBarHeight);
  command->SetBarWidth(FBarWidth);
  command->SetCaptionLayout(FCaptionLayout);
  command->SetCarrierCountryCode(FCarrierCountryCode);
  command->SetCarrierPostalCode(FCarrierPostalCode);
  command->SetCarrierServiceClass(FCarrierServiceClass);
  command->SetColor(GetColor());
  command->SetECCLevel(FECCLevel);
  command->SetExtendedSyntax(FExtendedSyntax);
  command->SetHorPixelsPerMM(FHorPixelsPerMM);
  command->SetMode(FMode);
  command->SetNumColumns(FNumColumns);
  command->SetNumRows(FNumRows);
  command->SetQuietZone(FQuietZone);
  command->SetRelativeBarHeight(FRelativeBarHeight);
  command->SetTransparent(GetTransparent());
  command->SetTruncated(FTruncated);
  command->SetVerPixelsPerMM(FVerPixelsPerMM);
  // Caption and data come through the virtual getters, so a data-aware barcode reads its field at
  // this moment instead of using a stored text.
  command->SetCaption(GetCaption());
  command->SetData(GetData());
  command->SetFont(GetFont());
  command->SetLeft(PrintRect.Left);
  command->SetTop(PrintRect.Top);
  command->SetWidth(PrintRect.Right - PrintRect.Left);
  command->SetHeight(PrintRect.Bottom - PrintRect.Top);
  // Runs after all options, the text and the rectangle are set, because it replaces the size using
  // them. AdjustSize reads that size back, and NoteEncoding then picks up the command's message.
  command->CalcSize();
  NoteEncoding(*command);
}

// Data the encoder refuses is bad data: a message box while the component is
// edited, silent while loading or generating; the symbol is left out.
void TppCustom2DBarCode::NoteEncoding(const TppDraw2DBarCode& aCommand) {
  // Stored before the checks, so ErrorMessage is current even when no box is shown, and an empty
  // message clears an earlier failure.
  FErrorMessage = aCommand.GetMessage();
  if (FErrorMessage.empty() || IsReadingOrLoading() || NotificationsSuppressed() || Printing()) return;
  Application::MessageBox(FErrorMessage, Application::Title(), MB_OK | MB_ICONINFORMATION);
}

// Tpp2DBarCode

Tpp2DBarCode::Tpp2DBarCode(TComponent* aOwner) : TppCustom2DBarCode(aOwner) {
  // Set here and not in the base constructor, where the virtual IsDataAware and GetData would not
  // yet reach the derived class and a data-aware barcode would get the wrong default text.
  SetData(DefaultData());
  SetDefaultProp("Data", 1);
}

std::string Tpp2DBarCode::GetDefaultUserName() const {
  // Replaces the first three characters of the component name with Two: pp2DBarCode1 becomes
  // TwoDBarCode1. A name of three characters or fewer gives just Two.
  std::string name = Name().size() > 3 ? "Two" + Name().substr(3) : std::string("Two");
  if (!IsValidUserName(name)) GenerateUserName(this, name);
  return name;
}

// TppDB2DBarCode

TppDB2DBarCode::TppDB2DBarCode(TComponent* aOwner) : TppCustom2DBarCode(aOwner) { SetData(DefaultData()); }

std::string TppDB2DBarCode::GetData() { return ppBarCodeFieldData(*this, Printing(), DefaultData()); }

// Keeps the design-time symbol in step with its data: when the data changes or the sender is
// destroyed, the field is read again and SetData resizes if the text differs. When printing this
// is skipped, as PropertiesToDrawCommand reads the field itself.
void TppDB2DBarCode::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppCustom2DBarCode::Notify(aSender, aOperation);
  if (aOperation != TppOperationType::opDestroyed && aOperation != TppOperationType::opDataChanged) return;
  if (HasState(ppstDesignShown) && !Printing()) SetData(GetData());
}

// The argument is ignored, since the text comes from the field; the call only refreshes it.
void TppDB2DBarCode::SetCaption(const std::string&) { SetData(GetData()); }

void TppDB2DBarCode::SetDataField(const std::string& aValue) {
  TppCustom2DBarCode::SetDataField(aValue);
  if (IsReadingOrLoading()) return;
  // Sends itself a data change so that the text of the new field is taken over at once.
  // PropertyChanged follows explicitly because SetData stays quiet for data-aware components.
  Notify(DataPipeline(), TppOperationType::opDataChanged);
  PropertyChanged();
}
