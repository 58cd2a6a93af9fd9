/*
 * Moves export settings from a form's options component to the process-wide holder, and between
 * holders. A TExtraOptions adds itself to that holder when built and leaves it when destroyed;
 * TakeFromNewestComponent then fills the nine groups from the newest component's sections, and
 * AssignFrom passes groups on to another holder. Visible travels in two ways: the setter of a
 * device-aware class also registers or unregisters a device, while a group's AssignFrom stores the
 * flag directly and leaves the registry alone. Data outside the settings structs, such as the PDF
 * font list and the XLS row height, needs its own copy step.
 */
#include "export/ExtraOptions.h"

#include <algorithm>

#include "export/ExtraDevice.h"

namespace {

// Enters the device when a section becomes visible, takes it out when it is hidden.
template <class Device>
void ToggleDevice(bool aOld, bool aNew) {
  // Only a real change may reach the registry: setting Visible to true on a section that is
  // already visible would otherwise register its device class a second time.
  if (aOld == aNew) return;
  if (aNew)
    ppRegisterDeviceClass<Device>();
  else
    ppUnregisterDeviceClass<Device>();
}

// The source's settings when it is a section of the format or options of the class.
template <class Section, class Options, class Settings>
const Settings* SettingsOf(const TObject* aSource, bool& aVisible, TReportExportTypes& aItems) {
  // The casts also accept subclasses, so a device-aware section matches through its plain section
  // class. Sections and options have separate base classes below TObject, so a source matches one
  // branch at most.
  if (const auto* section = dynamic_cast<const Section*>(aSource)) {
    aVisible = section->GetVisible();
    aItems = section->GetItemsToExport();
    // The conversion to Settings yields the settings part inside the source object. Nothing is
    // copied and the source keeps ownership, so callers must copy from the pointer while the
    // source is alive.
    return section;
  }
  if (const auto* options = dynamic_cast<const Options*>(aSource)) {
    aVisible = options->GetVisible();
    // The options classes keep this set as a public field, whereas sections offer it through a
    // getter, which is why the two branches are not written alike.
    aItems = options->ItemsToExport;
    return options;
  }
  // A null source or one of another format ends here with aVisible and aItems untouched, so
  // callers may use those two only when the result is not null.
  return nullptr;
}

}  // namespace

// TExtraControlOptions

IMPLEMENT_CLASSINFO(TExtraControlOptions, (TClassInfo::Define<TExtraControlOptions, TPersistent>("TExtraControlOptions")))

void TExtraControlOptions::Assign(const TPersistent* aSource) {
  // Any section is accepted here, not just one of the same format. Assigning an RTF section to an
  // HTML section therefore copies Visible and the item set, and the format's own Assign then finds
  // no matching type and leaves the HTML settings as they were.
  const auto* source = dynamic_cast<const TExtraControlOptions*>(aSource);
  // A null source also fails the cast and takes this path.
  if (!source) return TPersistent::Assign(aSource);
  // The virtual setter is used instead of writing FVisible so that a device-aware section notices
  // the change: going from false to true by assignment registers its device just as a direct
  // SetVisible(true) does.
  SetVisible(source->GetVisible());
  FItemsToExport = source->GetItemsToExport();
}

// T must derive directly from TExtraControlOptions, since that is the parent recorded here. #T
// turns the class name into the registered string, so THTMLControlOptions is defined under
// "THTMLControlOptions" and renaming the class renames its entry.
#define DEFINE_CLASS_INFO_HEAD(T) TClassInfo::Define<T, TExtraControlOptions>(#T)
// These macros start with a dot because they continue the call chain begun by the head macro.
// Visible is published through its accessors and not as a field: a call through &T::SetVisible is
// still virtual, so on a device-aware section it reaches the override that updates the registry.
#define VISIBLE_AND_ITEMS(T)                                                             \
  .Property("ItemsToExport", &T::GetItemsToExport, &T::SetItemsToExport)                 \
      .Property("Visible", &T::GetVisible, &T::SetVisible)

// Shared by the HTML and XHTML sections, which both inherit THTMLSettings. A field added to that
// struct is copied by Assign without further work, but it is published only once it is listed
// here.
#define HTML_PROPERTIES(T)                                                       \
  .Property("BackLink", &T::BackLink)                                            \
      .Property("ForwardLink", &T::ForwardLink)                                  \
      .Property("ShowLinks", &T::ShowLinks)                                      \
      .Property("UseTextFileName", &T::UseTextFileName)                          \
      .Property("ZoomableImages", &T::ZoomableImages)                            \
      .Property("PixelFormat", &T::PixelFormat)                                  \
      .Property("SingleFileOutput", &T::SingleFileOutput)                        \
      .Property("BaseURL", &T::BaseURL)                                          \
      .Property("Author", &T::Author)                                            \
      .Property("Description", &T::Description)                                  \
      .Property("Keywords", &T::Keywords)                                        \
      .Property("Charset", &T::Charset)                                          \
      .Property("ExternalStyleSheet", &T::ExternalStyleSheet)                    \
      .Property("InlineStyleSheet", &T::InlineStyleSheet)

// For the two sections built on TSheetSettings, WK1 and WQ1. The XLS section has its own struct
// and lists ColSpacing itself.
#define SHEET_PROPERTIES(T) .Property("ColSpacing", &T::ColSpacing)

// The whole definition is wrapped in parentheses because the preprocessor would otherwise split it
// into several macro arguments at the commas between the template arguments.
IMPLEMENT_CLASSINFO(THTMLControlOptions, (DEFINE_CLASS_INFO_HEAD(THTMLControlOptions)
                                              HTML_PROPERTIES(THTMLControlOptions)
                                                  VISIBLE_AND_ITEMS(THTMLControlOptions)))
IMPLEMENT_CLASSINFO(TXHTMLControlOptions, (DEFINE_CLASS_INFO_HEAD(TXHTMLControlOptions)
                                               HTML_PROPERTIES(TXHTMLControlOptions)
                                                   VISIBLE_AND_ITEMS(TXHTMLControlOptions)))
IMPLEMENT_CLASSINFO(TRTFControlOptions, (DEFINE_CLASS_INFO_HEAD(TRTFControlOptions)
                                             .Property("RichTextAsImage", &TRTFControlOptions::RichTextAsImage)
                                             .Property("UseTextBox", &TRTFControlOptions::UseTextBox)
                                             .Property("PixelFormat", &TRTFControlOptions::PixelFormat)
                                             .Property("PixelsPerInch", &TRTFControlOptions::PixelsPerInch)
                                                 VISIBLE_AND_ITEMS(TRTFControlOptions)))
IMPLEMENT_CLASSINFO(TWK1ControlOptions, (DEFINE_CLASS_INFO_HEAD(TWK1ControlOptions)
                                             SHEET_PROPERTIES(TWK1ControlOptions)
                                                 VISIBLE_AND_ITEMS(TWK1ControlOptions)))
IMPLEMENT_CLASSINFO(TWQ1ControlOptions, (DEFINE_CLASS_INFO_HEAD(TWQ1ControlOptions)
                                             SHEET_PROPERTIES(TWQ1ControlOptions)
                                                 VISIBLE_AND_ITEMS(TWQ1ControlOptions)))
IMPLEMENT_CLASSINFO(TXLSControlOptions, (DEFINE_CLASS_INFO_HEAD(TXLSControlOptions)
                                             .Property("ColSpacing", &TXLSControlOptions::ColSpacing)
                                             .Property("RowSizing", &TXLSControlOptions::RowSizing)
                                             .Property("FormatChars", &TXLSControlOptions::FormatChars)
                                             .Property("AutoConvertToNumber", &TXLSControlOptions::AutoConvertToNumber)
                                                 VISIBLE_AND_ITEMS(TXLSControlOptions)))
IMPLEMENT_CLASSINFO(TGraphicControlOptions, (DEFINE_CLASS_INFO_HEAD(TGraphicControlOptions)
                                                 .Property("PixelFormat", &TGraphicControlOptions::PixelFormat)
                                                 .Property("UseTextFileName", &TGraphicControlOptions::UseTextFileName)
                                                 .Property("PixelsPerInch", &TGraphicControlOptions::PixelsPerInch)
                                                 .Property("GrayScale", &TGraphicControlOptions::GrayScale)
                                                     VISIBLE_AND_ITEMS(TGraphicControlOptions)))
IMPLEMENT_CLASSINFO(TPDFControlOptions,
                    (DEFINE_CLASS_INFO_HEAD(TPDFControlOptions)
                         .Property("Creator", &TPDFControlOptions::Creator)
                         .Property("Title", &TPDFControlOptions::Title)
                         .Property("Author", &TPDFControlOptions::Author)
                         .Property("Keywords", &TPDFControlOptions::Keywords)
                         .Property("Subject", &TPDFControlOptions::Subject)
                         .Property("FastCompression", &TPDFControlOptions::FastCompression)
                         .Property("CompressImages", &TPDFControlOptions::CompressImages)
                         .Property("ScaleImages", &TPDFControlOptions::ScaleImages)
                         .Property("RichTextAsImage", &TPDFControlOptions::RichTextAsImage)
                         .Property("RichEditPixelFormat", &TPDFControlOptions::RichEditPixelFormat)
                         .Property("PixelFormat", &TPDFControlOptions::PixelFormat)
                         .Property("PixelsPerInch", &TPDFControlOptions::PixelsPerInch)
                         .Property("OwnerPassword", &TPDFControlOptions::OwnerPassword)
                         .Property("UserPassword", &TPDFControlOptions::UserPassword)
                         .Property("Permissions", &TPDFControlOptions::Permissions)
                         .Property("ViewerPreferences", &TPDFControlOptions::ViewerPreferences)
                         .Property("AutoEmbedFonts", &TPDFControlOptions::AutoEmbedFonts)
                         .Property("FontsToEmbed", &TPDFControlOptions::GetFontsToEmbed, &TPDFControlOptions::SetFontsToEmbed)
                         .Property("ImageFormat", &TPDFControlOptions::ImageFormat)
                             VISIBLE_AND_ITEMS(TPDFControlOptions)))
IMPLEMENT_CLASSINFO(TPRNControlOptions, (DEFINE_CLASS_INFO_HEAD(TPRNControlOptions)
                                             .Property("CharsPerInch", &TPRNControlOptions::CharsPerInch)
                                             .Property("LinesPerInch", &TPRNControlOptions::LinesPerInch)
                                             .Property("Port", &TPRNControlOptions::Port)
                                             .Property("ContinousPaper", &TPRNControlOptions::ContinousPaper)
                                             .Property("PrinterType", &TPRNControlOptions::PrinterType)
                                                 VISIBLE_AND_ITEMS(TPRNControlOptions)))

#define SECTION_ASSIGN(T, Settings)                                                   \
  void T::Assign(const TPersistent* aSource) {                                        \
    TExtraControlOptions::Assign(aSource);                                            \
    if (const auto* source = dynamic_cast<const T*>(aSource))                         \
      static_cast<Settings&>(*this) = static_cast<const Settings&>(*source);          \
  }
SECTION_ASSIGN(THTMLControlOptions, THTMLSettings)
SECTION_ASSIGN(TXHTMLControlOptions, THTMLSettings)
SECTION_ASSIGN(TRTFControlOptions, TRTFSettings)
SECTION_ASSIGN(TWK1ControlOptions, TSheetSettings)
SECTION_ASSIGN(TWQ1ControlOptions, TSheetSettings)
SECTION_ASSIGN(TXLSControlOptions, TXLSSettings)
SECTION_ASSIGN(TGraphicControlOptions, TGraphicSettings)
SECTION_ASSIGN(TPRNControlOptions, TPRNSettings)

TPDFControlOptions::TPDFControlOptions() : FFontsToEmbed(std::make_unique<TStringList>()) {}

// Written out instead of using SECTION_ASSIGN because the font list is a separately owned object
// that the settings struct does not contain; the macro would leave it behind.
void TPDFControlOptions::Assign(const TPersistent* aSource) {
  TExtraControlOptions::Assign(aSource);
  if (const auto* source = dynamic_cast<const TPDFControlOptions*>(aSource)) {
    // The cast limits the assignment to the settings struct. Visible and the item set were already
    // handled by the base call, where the change of Visible could be noticed.
    static_cast<TPDFSettingsValues&>(*this) = *source;
    // Copies the contents into the existing list. Each section keeps its own TStringList, so later
    // edits to one do not show in the other, and a pointer obtained earlier from GetFontsToEmbed
    // stays valid.
    FFontsToEmbed->Assign(source->GetFontsToEmbed());
  }
}

// Device-aware sections and groups

#define DEVICE_AWARE(Format, Device)                                                                            \
  IMPLEMENT_CLASSINFO(T##Format##DeviceControlOptions,                                                         \
                      (TClassInfo::Define<T##Format##DeviceControlOptions, T##Format##ControlOptions>(         \
                          "T" #Format "DeviceControlOptions")))                                                \
  void T##Format##DeviceControlOptions::SetVisible(bool aValue) {                                              \
    ToggleDevice<Device>(GetVisible(), aValue);                                                                \
    T##Format##ControlOptions::SetVisible(aValue);                                                             \
  }                                                                                                            \
  void T##Format##DeviceOptions::SetVisible(bool aValue) {                                                     \
    ToggleDevice<Device>(GetVisible(), aValue);                                                                \
    T##Format##FormatOptions::SetVisible(aValue);                                                              \
  }
// Each use defines the class info of the device-aware section and the SetVisible of both the
// section and the group; for HTML these are THTMLDeviceControlOptions and THTMLDeviceOptions.
// ToggleDevice must run before the inherited setter, because GetVisible still has to return the
// old value. With the order reversed, a change from false to true would compare true with true and
// the device would never be registered. The section classes add no properties and record the plain
// section as parent.
DEVICE_AWARE(HTML, THTMLDevice)
DEVICE_AWARE(XHTML, TXHTMLDevice)
DEVICE_AWARE(RTF, TRTFDevice)
DEVICE_AWARE(WK1, TWK1Device)
DEVICE_AWARE(WQ1, TWQ1Device)
DEVICE_AWARE(XLS, TXLSDevice)
DEVICE_AWARE(Graphic, TGraphicDevice)
DEVICE_AWARE(PDF, TPDFDevice)
DEVICE_AWARE(PRN, TPRNDevice)

// Format options

#define OPTIONS_ASSIGN(Format, Settings)                                                                           \
  void T##Format##FormatOptions::AssignFrom(const TObject* aSource) {                                           \
    bool visible = false;                                                                                       \
    TReportExportTypes items;                                                                                   \
    if (const Settings* settings =                                                                              \
            SettingsOf<T##Format##ControlOptions, T##Format##FormatOptions, Settings>(aSource, visible, items)) { \
      static_cast<Settings&>(*this) = *settings;                                                                \
      CopyBase(visible, items);                                                                                 \
    }                                                                                                           \
  }
OPTIONS_ASSIGN(HTML, THTMLSettings)
OPTIONS_ASSIGN(XHTML, THTMLSettings)
OPTIONS_ASSIGN(RTF, TRTFSettings)
OPTIONS_ASSIGN(WK1, TSheetSettings)
OPTIONS_ASSIGN(WQ1, TSheetSettings)
OPTIONS_ASSIGN(Graphic, TGraphicSettings)
OPTIONS_ASSIGN(PRN, TPRNSettings)

void TXLSFormatOptions::AssignFrom(const TObject* aSource) {
  // These are only placeholders for SettingsOf to fill; they reach CopyBase solely when a matching
  // source was found, so a foreign source cannot hide the group.
  bool visible = false;
  TReportExportTypes items;
  if (const auto* settings = SettingsOf<TXLSControlOptions, TXLSFormatOptions, TXLSSettings>(aSource, visible, items)) {
    static_cast<TXLSSettings&>(*this) = *settings;
    // CopyBase writes the flag without calling SetVisible, so even a device-aware group takes over
    // Visible here without registering or unregistering anything.
    CopyBase(visible, items);
  }
  // RowHeight lies outside TXLSSettings because sections have no such setting. A group with
  // RowHeight 5000 keeps 5000 when it takes a section, but takes the other value when the source
  // is another options object. A row height set in the process-wide holder thus survives
  // TakeFromNewestComponent and still reaches a writer through AssignFrom.
  if (const auto* options = dynamic_cast<const TXLSFormatOptions*>(aSource)) RowHeight = options->RowHeight;
}

// Works in two steps: the settings struct, Visible and the item set come through SettingsOf, then
// the font list is copied separately because it is not part of TPDFSettingsValues.
void TPDFFormatOptions::AssignFrom(const TObject* aSource) {
  bool visible = false;
  TReportExportTypes items;
  if (const auto* settings = SettingsOf<TPDFControlOptions, TPDFFormatOptions, TPDFSettingsValues>(aSource, visible, items)) {
    static_cast<TPDFSettingsValues&>(*this) = *settings;
    CopyBase(visible, items);
  }
  // The source type is tested again because the list is held differently: a section returns a
  // pointer to the list it owns, while options contain the list by value. A source of neither type
  // leaves the present fonts in place.
  if (const auto* section = dynamic_cast<const TPDFControlOptions*>(aSource))
    FontsToEmbed.Assign(section->GetFontsToEmbed());
  else if (const auto* options = dynamic_cast<const TPDFFormatOptions*>(aSource))
    FontsToEmbed.Assign(&options->FontsToEmbed);
}

// Holders

TVivarErozuvaOptions::~TVivarErozuvaOptions() = default;

// Stores a bare pointer and takes no ownership. Appending keeps the list in order of construction,
// so the last entry is the newest component. Duplicates are not filtered.
void TVivarErozuvaOptions::AddComponent(TExtraOptions* aComponent) { FComponents.push_back(aComponent); }

// Keeps the order of the remaining entries and does nothing for a pointer that is not in the list.
// With A, B and C alive, destroying C makes B the newest, while destroying A leaves C the newest.
void TVivarErozuvaOptions::RemoveComponent(TExtraOptions* aComponent) {
  FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), aComponent), FComponents.end());
}

// Needs all nine groups to exist. The base constructor leaves them null, so a subclass has to
// create each one in its own constructor before this or AssignFrom is called.
void TVivarErozuvaOptions::TakeFromNewestComponent() {
  // Without a live component the groups keep whatever they held before; they do not go back to
  // their construction values.
  if (FComponents.empty()) return;
  const TExtraOptions& newest = *FComponents.back();
  HTML->AssignFrom(newest.GetHTML());
  XHTML->AssignFrom(newest.GetXHTML());
  RTF->AssignFrom(newest.GetRTF());
  // From here the group names differ from the class names: Lotus is the WK1 format, Quattro is
  // WQ1, Excel is XLS and DotMatrix is PRN. A group given a section of the wrong format would
  // silently copy nothing.
  Lotus->AssignFrom(newest.GetLotus());
  Quattro->AssignFrom(newest.GetQuattro());
  Excel->AssignFrom(newest.GetExcel());
  Graphic->AssignFrom(newest.GetGraphic());
  PDF->AssignFrom(newest.GetPDF());
  DotMatrix->AssignFrom(newest.GetDotMatrix());
}

// Copies the groups only; each holder keeps its own component list. Device-aware groups are
// accepted as sources because they derive from the plain format options, so the process-wide
// holder can fill a plain one.
void TVivarErozuvaOptions::AssignFrom(const TVivarErozuvaOptions& aOther) {
  HTML->AssignFrom(aOther.HTML.get());
  // The pairing matters even between related formats. XHTML options derive from the HTML options,
  // so an HTML group would accept an XHTML group as source, but an XHTML group ignores a plain
  // HTML one.
  XHTML->AssignFrom(aOther.XHTML.get());
  RTF->AssignFrom(aOther.RTF.get());
  Lotus->AssignFrom(aOther.Lotus.get());
  Quattro->AssignFrom(aOther.Quattro.get());
  Excel->AssignFrom(aOther.Excel.get());
  Graphic->AssignFrom(aOther.Graphic.get());
  PDF->AssignFrom(aOther.PDF.get());
  DotMatrix->AssignFrom(aOther.DotMatrix.get());
}

// Creates the plain groups, whose SetVisible merely stores the flag, so changing this holder's
// settings cannot affect which devices are registered.
TExtraGlobalOptions::TExtraGlobalOptions() {
  HTML = std::make_unique<THTMLFormatOptions>();
  XHTML = std::make_unique<TXHTMLFormatOptions>();
  RTF = std::make_unique<TRTFFormatOptions>();
  Lotus = std::make_unique<TWK1FormatOptions>();
  Quattro = std::make_unique<TWQ1FormatOptions>();
  Excel = std::make_unique<TXLSFormatOptions>();
  Graphic = std::make_unique<TGraphicFormatOptions>();
  PDF = std::make_unique<TPDFFormatOptions>();
  DotMatrix = std::make_unique<TPRNFormatOptions>();
}

// Creates the device-aware groups. They start with Visible true from the field initializer, which
// bypasses the setter, so building the holder registers nothing and SetVisible(true) on a fresh
// group is no change.
TZiderIvavozaOptions::TZiderIvavozaOptions() {
  HTML = std::make_unique<THTMLDeviceOptions>();
  XHTML = std::make_unique<TXHTMLDeviceOptions>();
  RTF = std::make_unique<TRTFDeviceOptions>();
  Lotus = std::make_unique<TWK1DeviceOptions>();
  Quattro = std::make_unique<TWQ1DeviceOptions>();
  Excel = std::make_unique<TXLSDeviceOptions>();
  Graphic = std::make_unique<TGraphicDeviceOptions>();
  PDF = std::make_unique<TPDFDeviceOptions>();
  DotMatrix = std::make_unique<TPRNDeviceOptions>();
}

TZiderIvavozaOptions& ZiderIvavozaOptions() {
  // A local static is built on the first call, and concurrent first calls wait for it. Because the
  // TExtraOptions constructor calls this function, the holder is complete before any static
  // component is, and so is destroyed after it; that component's destructor can still remove
  // itself.
  static TZiderIvavozaOptions holder;
  return holder;
}

// Components

IMPLEMENT_CLASSINFO(TExtraComponent,
                    (TClassInfo::Define<TExtraComponent, TComponent>("TExtraComponent")
                         .Property("About", &TExtraComponent::GetAbout, &TExtraComponent::SetAbout)
                         .Property("HTML", &TExtraComponent::GetHTML, &TExtraComponent::SetHTML)
                         .Property("XHTML", &TExtraComponent::GetXHTML, &TExtraComponent::SetXHTML)
                         .Property("RTF", &TExtraComponent::GetRTF, &TExtraComponent::SetRTF)
                         .Property("Lotus", &TExtraComponent::GetLotus, &TExtraComponent::SetLotus)
                         .Property("Quattro", &TExtraComponent::GetQuattro, &TExtraComponent::SetQuattro)
                         .Property("Excel", &TExtraComponent::GetExcel, &TExtraComponent::SetExcel)
                         .Property("Graphic", &TExtraComponent::GetGraphic, &TExtraComponent::SetGraphic)
                         .Property("PDF", &TExtraComponent::GetPDF, &TExtraComponent::SetPDF)
                         .Property("DotMatrix", &TExtraComponent::GetDotMatrix, &TExtraComponent::SetDotMatrix)
                         .Property("Version", &TExtraComponent::GetAbout, nullptr)))

TExtraComponent::TExtraComponent(TComponent* aOwner)
    : TComponent(aOwner),
      FHTML(std::make_unique<THTMLDeviceControlOptions>()),
      FXHTML(std::make_unique<TXHTMLDeviceControlOptions>()),
      FRTF(std::make_unique<TRTFDeviceControlOptions>()),
      FLotus(std::make_unique<TWK1DeviceControlOptions>()),
      FQuattro(std::make_unique<TWQ1DeviceControlOptions>()),
      FExcel(std::make_unique<TXLSDeviceControlOptions>()),
      FGraphic(std::make_unique<TGraphicDeviceControlOptions>()),
      FPDF(std::make_unique<TPDFDeviceControlOptions>()),
      FDotMatrix(std::make_unique<TPRNDeviceControlOptions>()) {}

// The sections are owned by the component and released here, so pointers from GetHTML and the
// other getters are valid no longer than the component. Until then they do not change, because the
// setters copy into the existing section instead of replacing it.
TExtraComponent::~TExtraComponent() = default;

// Must run after the base constructor has created the sections. The changes are made here and not
// in the settings structs because those initial values also serve the format options, where
// RichTextAsImage stays true and the PDF Creator and Author are filled in.
void TExtraComponent::SetDefaults() {
  // A new component differs from the construction values of the options in these.
  FRTF->RichTextAsImage = false;
  // Only the Creator and Author need clearing; the other PDF texts are already empty at
  // construction.
  FPDF->Creator.clear();
  FPDF->Author.clear();
  FPDF->RichTextAsImage = false;
  // Sections are built with Visible false, so for a new component each of these calls is a real
  // change and registers that format's device. Initializing the flag to true would skip the
  // registration. The list type is spelled out because the pointers are of nine different classes
  // and need their common base.
  for (TExtraControlOptions* section : std::initializer_list<TExtraControlOptions*>{
           FHTML.get(), FXHTML.get(), FRTF.get(), FLotus.get(), FQuattro.get(), FExcel.get(), FGraphic.get(),
           FPDF.get(), FDotMatrix.get()})
    section->SetVisible(true);
}

// Adds no properties of its own; the published ones come from TExtraComponent, the recorded
// parent.
IMPLEMENT_CLASSINFO(TExtraOptions, (TClassInfo::Define<TExtraOptions, TExtraComponent>("TExtraOptions")))

TExtraOptions::TExtraOptions(TComponent* aOwner) : TExtraComponent(aOwner) {
  // From this point the component is the newest one and supplies the settings. The holder keeps
  // only the pointer, so values set later, including the defaults on the next line, are seen the
  // next time it reads the sections.
  ZiderIvavozaOptions().AddComponent(this);
  SetDefaults();
}

// The body of a destructor runs before the base class destructor, so the holder drops its pointer
// while the sections still exist and never reads from a component whose sections are gone.
TExtraOptions::~TExtraOptions() { ZiderIvavozaOptions().RemoveComponent(this); }
