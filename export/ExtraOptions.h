#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Set.h"
#include "platform/core/StringList.h"
#include "platform/core/TypInfo.h"
#include "platform/graphics/Bitmap.h"

// Bitmap pixel formats are stored by name in the settings sections.
inline const TEnumInfo& EnumInfoOf(TPixelFormat) {
  static const TEnumInfo info("TPixelFormat", "pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom");
  return info;
}

PUBLISHED_ENUM(TReportExportType, reText, reImage, reLine, reShape, reRTF, reBarCode, reCheckBox);
using TReportExportTypes = TSet<TReportExportType>;
PUBLISHED_ENUM(TPRNCharSpacing, cs10CPI, cs12CPI, cs15CPI, csCondensed);
PUBLISHED_ENUM(TPRNLineSpacing, ls6LPI, ls8LPI);
PUBLISHED_ENUM(TReportPrinterType, ptEpson, ptNone);
PUBLISHED_ENUM(TReportImageFormat, riBitmap, riJPEG);
PUBLISHED_ENUM(TPDFPermission, ppPrint, ppModify, ppCopy, ppModifyAnnot);
using TPDFPermissions = TSet<TPDFPermission>;
PUBLISHED_ENUM(TPDFViewerPreference, pvHideToolbar, pvHideMenuBar, pvHideWindowUI, pvFitWindow, pvCenterWindow);
using TPDFViewerPreferences = TSet<TPDFViewerPreference>;

inline constexpr TReportExportTypes AllExportTypes{
    TReportExportType::reText,  TReportExportType::reImage,   TReportExportType::reLine,    TReportExportType::reShape,
    TReportExportType::reRTF,   TReportExportType::reBarCode, TReportExportType::reCheckBox};

// The settings of each format, shared by its streamed section and its
// format-options objects; the values are the format-options construction values.
struct THTMLSettings {
  std::string BackLink = "&lt&lt";
  std::string ForwardLink = "&gt&gt";
  bool ShowLinks = true;
  bool UseTextFileName = false;
  bool ZoomableImages = false;
  TPixelFormat PixelFormat = TPixelFormat::pf8bit;
  bool SingleFileOutput = false;
  std::string BaseURL, Author, Description, Keywords, Charset, ExternalStyleSheet, InlineStyleSheet;
};

struct TRTFSettings {
  bool RichTextAsImage = true;
  bool UseTextBox = true;
  TPixelFormat PixelFormat = TPixelFormat::pf8bit;
  int32_t PixelsPerInch = ScreenPixelsPerInch;
};

struct TSheetSettings {
  int32_t ColSpacing = 16934;
};

struct TXLSSettings {
  int32_t ColSpacing = 16934;
  bool RowSizing = false;
  std::string FormatChars;
  bool AutoConvertToNumber = true;
};

struct TGraphicSettings {
  TPixelFormat PixelFormat = TPixelFormat::pf8bit;
  bool UseTextFileName = false;
  int32_t PixelsPerInch = ScreenPixelsPerInch;
  bool GrayScale = false;
};

struct TPDFSettingsValues {
  std::string Creator = "TVivarErozuva", Title, Author = "TVivarErozuva", Keywords, Subject;
  bool FastCompression = false;
  bool CompressImages = true;
  bool ScaleImages = true;
  bool RichTextAsImage = true;
  TPixelFormat RichEditPixelFormat = TPixelFormat::pf1bit;
  TPixelFormat PixelFormat = TPixelFormat::pf24bit;
  int32_t PixelsPerInch = ScreenPixelsPerInch;
  std::string OwnerPassword, UserPassword;
  TPDFPermissions Permissions{TPDFPermission::ppPrint, TPDFPermission::ppModify, TPDFPermission::ppCopy,
                              TPDFPermission::ppModifyAnnot};
  TPDFViewerPreferences ViewerPreferences;
  bool AutoEmbedFonts = true;
  TReportImageFormat ImageFormat = TReportImageFormat::riBitmap;
};

struct TPRNSettings {
  TPRNCharSpacing CharsPerInch = TPRNCharSpacing::cs10CPI;
  TPRNLineSpacing LinesPerInch = TPRNLineSpacing::ls6LPI;
  std::string Port = "LPT1";
  bool ContinousPaper = false;
  TReportPrinterType PrinterType = TReportPrinterType::ptEpson;
};

// A settings section of the options component, streamed with its form.
class TExtraControlOptions : public TPersistent {
  DECLARE_CLASSINFO()
public:
  bool GetVisible() const { return FVisible; }
  virtual void SetVisible(bool aValue) { FVisible = aValue; }
  TReportExportTypes GetItemsToExport() const { return FItemsToExport; }
  void SetItemsToExport(TReportExportTypes aValue) { FItemsToExport = aValue; }
  void Assign(const TPersistent* aSource) override;

private:
  bool FVisible = false;
  TReportExportTypes FItemsToExport = AllExportTypes;
};

// The settings of one format as a writer and the global holders keep them.
class TExtraFormatOptions : public TObject {
public:
  virtual ~TExtraFormatOptions() = default;
  virtual void SetVisible(bool aValue) { FVisible = aValue; }
  // From a section of this format, or from options of this class; any other source copies nothing.
  virtual void AssignFrom(const TObject* aSource) = 0;
  bool GetVisible() const { return FVisible; }
  TReportExportTypes ItemsToExport = AllExportTypes;

protected:
  void CopyBase(bool aVisible, TReportExportTypes aItems) {
    FVisible = aVisible;
    ItemsToExport = aItems;
  }

private:
  bool FVisible = true;
};

// Sections of the nine formats and their format-options counterparts. The
// device-aware subclasses (the sections of TExtraOptions and the groups of the
// global holder) enter or leave their device in the registry when Visible changes.
#define EXTRA_SECTION_CLASSES(Format, Settings)                                  \
  class T##Format##ControlOptions : public TExtraControlOptions, public Settings { \
    DECLARE_CLASSINFO()                                                            \
  public:                                                                          \
    void Assign(const TPersistent* aSource) override;                              \
  };                                                                               \
  class T##Format##DeviceControlOptions : public T##Format##ControlOptions {      \
    DECLARE_CLASSINFO()                                                            \
  public:                                                                          \
    void SetVisible(bool aValue) override;                                         \
  };

#define EXTRA_OPTIONS_CLASSES(Format, Parent, Settings)     \
  class T##Format##FormatOptions : public Parent, public Settings { \
  public:                                                   \
    void AssignFrom(const TObject* aSource) override;       \
  };                                                        \
  class T##Format##DeviceOptions : public T##Format##FormatOptions { \
  public:                                                   \
    void SetVisible(bool aValue) override;                  \
  };

EXTRA_SECTION_CLASSES(HTML, THTMLSettings)
EXTRA_SECTION_CLASSES(XHTML, THTMLSettings)
EXTRA_SECTION_CLASSES(RTF, TRTFSettings)
EXTRA_SECTION_CLASSES(WK1, TSheetSettings)
EXTRA_SECTION_CLASSES(WQ1, TSheetSettings)
EXTRA_SECTION_CLASSES(XLS, TXLSSettings)
EXTRA_SECTION_CLASSES(Graphic, TGraphicSettings)
EXTRA_SECTION_CLASSES(PRN, TPRNSettings)

class TPDFControlOptions : public TExtraControlOptions, public TPDFSettingsValues {
  DECLARE_CLASSINFO()
public:
  TPDFControlOptions();
  void Assign(const TPersistent* aSource) override;
  TStrings* GetFontsToEmbed() const { return FFontsToEmbed.get(); }
  void SetFontsToEmbed(TStrings* aValue) { FFontsToEmbed->Assign(aValue); }

private:
  std::unique_ptr<TStringList> FFontsToEmbed;
};
class TPDFDeviceControlOptions : public TPDFControlOptions {
  DECLARE_CLASSINFO()
public:
  void SetVisible(bool aValue) override;
};

EXTRA_OPTIONS_CLASSES(HTML, TExtraFormatOptions, THTMLSettings)
EXTRA_OPTIONS_CLASSES(RTF, TExtraFormatOptions, TRTFSettings)
EXTRA_OPTIONS_CLASSES(WK1, TExtraFormatOptions, TSheetSettings)
EXTRA_OPTIONS_CLASSES(WQ1, TExtraFormatOptions, TSheetSettings)
EXTRA_OPTIONS_CLASSES(Graphic, TExtraFormatOptions, TGraphicSettings)
EXTRA_OPTIONS_CLASSES(PRN, TExtraFormatOptions, TPRNSettings)

// The XHTML writer keeps the HTML settings.
class TXHTMLFormatOptions : public THTMLFormatOptions {
public:
  void AssignFrom(const TObject* aSource) override;
};
class TXHTMLDeviceOptions : public TXHTMLFormatOptions {
public:
  void SetVisible(bool aValue) override;
};

class TXLSFormatOptions : public TExtraFormatOptions, public TXLSSettings {
public:
  void AssignFrom(const TObject* aSource) override;
  int32_t RowHeight = 4498;  // 12.75 points; no section setting
};
class TXLSDeviceOptions : public TXLSFormatOptions {
public:
  void SetVisible(bool aValue) override;
};

class TPDFFormatOptions : public TExtraFormatOptions, public TPDFSettingsValues {
public:
  void AssignFrom(const TObject* aSource) override;
  TStringList FontsToEmbed;
};
class TPDFDeviceOptions : public TPDFFormatOptions {
public:
  void SetVisible(bool aValue) override;
};

#undef EXTRA_SECTION_CLASSES
#undef EXTRA_OPTIONS_CLASSES

class TExtraOptions;

// The nine option groups and the live options components. Subclasses decide
// the classes of the groups.
class TVivarErozuvaOptions {
public:
  virtual ~TVivarErozuvaOptions();
  void AddComponent(TExtraOptions* aComponent);
  void RemoveComponent(TExtraOptions* aComponent);
  const std::vector<TExtraOptions*>& Components() const { return FComponents; }
  // Every group takes the matching section of the newest component; nothing without one.
  void TakeFromNewestComponent();
  // Every group takes the other holder's group of its format.
  void AssignFrom(const TVivarErozuvaOptions& aOther);

  std::unique_ptr<THTMLFormatOptions> HTML;
  std::unique_ptr<TXHTMLFormatOptions> XHTML;
  std::unique_ptr<TRTFFormatOptions> RTF;
  std::unique_ptr<TWK1FormatOptions> Lotus;
  std::unique_ptr<TWQ1FormatOptions> Quattro;
  std::unique_ptr<TXLSFormatOptions> Excel;
  std::unique_ptr<TGraphicFormatOptions> Graphic;
  std::unique_ptr<TPDFFormatOptions> PDF;
  std::unique_ptr<TPRNFormatOptions> DotMatrix;

protected:
  TVivarErozuvaOptions() = default;

private:
  std::vector<TExtraOptions*> FComponents;
};

// A writer's snapshot of the settings, taken at every job start.
class TExtraGlobalOptions : public TVivarErozuvaOptions {
public:
  TExtraGlobalOptions();
};

// The process-wide holder: its groups register their devices when Visible changes.
class TZiderIvavozaOptions : public TVivarErozuvaOptions {
public:
  TZiderIvavozaOptions();
};

// The one holder, from the first use to exit.
TZiderIvavozaOptions& ZiderIvavozaOptions();

// The component that carries the export settings on a form, one section per format.
class TExtraComponent : public TComponent {
  DECLARE_CLASSINFO()
public:
  ~TExtraComponent() override;
  virtual std::string GetAbout() const { return std::string(); }
  void SetAbout(const std::string&) {}

  THTMLControlOptions* GetHTML() const { return FHTML.get(); }
  void SetHTML(THTMLControlOptions* aValue) { FHTML->Assign(aValue); }
  TXHTMLControlOptions* GetXHTML() const { return FXHTML.get(); }
  void SetXHTML(TXHTMLControlOptions* aValue) { FXHTML->Assign(aValue); }
  TRTFControlOptions* GetRTF() const { return FRTF.get(); }
  void SetRTF(TRTFControlOptions* aValue) { FRTF->Assign(aValue); }
  TWK1ControlOptions* GetLotus() const { return FLotus.get(); }
  void SetLotus(TWK1ControlOptions* aValue) { FLotus->Assign(aValue); }
  TWQ1ControlOptions* GetQuattro() const { return FQuattro.get(); }
  void SetQuattro(TWQ1ControlOptions* aValue) { FQuattro->Assign(aValue); }
  TXLSControlOptions* GetExcel() const { return FExcel.get(); }
  void SetExcel(TXLSControlOptions* aValue) { FExcel->Assign(aValue); }
  TGraphicControlOptions* GetGraphic() const { return FGraphic.get(); }
  void SetGraphic(TGraphicControlOptions* aValue) { FGraphic->Assign(aValue); }
  TPDFControlOptions* GetPDF() const { return FPDF.get(); }
  void SetPDF(TPDFControlOptions* aValue) { FPDF->Assign(aValue); }
  TPRNControlOptions* GetDotMatrix() const { return FDotMatrix.get(); }
  void SetDotMatrix(TPRNControlOptions* aValue) { FDotMatrix->Assign(aValue); }

protected:
  // Makes the device-aware sections and gives them the defaults of a new component.
  explicit TExtraComponent(TComponent* aOwner);

  void SetDefaults();

private:
  std::unique_ptr<THTMLControlOptions> FHTML;
  std::unique_ptr<TXHTMLControlOptions> FXHTML;
  std::unique_ptr<TRTFControlOptions> FRTF;
  std::unique_ptr<TWK1ControlOptions> FLotus;
  std::unique_ptr<TWQ1ControlOptions> FQuattro;
  std::unique_ptr<TXLSControlOptions> FExcel;
  std::unique_ptr<TGraphicControlOptions> FGraphic;
  std::unique_ptr<TPDFControlOptions> FPDF;
  std::unique_ptr<TPRNControlOptions> FDotMatrix;
};

// The options component of a form; the newest live one supplies the settings of every export job.
class TExtraOptions : public TExtraComponent {
  DECLARE_CLASSINFO()
public:
  explicit TExtraOptions(TComponent* aOwner = nullptr);
  ~TExtraOptions() override;
  std::string GetAbout() const override { return "TZiderIvavoza 2.92"; }
};
