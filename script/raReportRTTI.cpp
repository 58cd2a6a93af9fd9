/*
 * Builds the member tables through which scripts read, set and call producers and reports. Each
 * Table() pairs script names with accessors, lambdas or event numbers, and the four adapters chain
 * from producer to custom, banded and plain report, so each table lists only what its own level
 * adds. Page counters reach through the report to its engine and band names reach through GetBand,
 * both looked up afresh at each read. The tables are static and outlive every call, which is why
 * the helper lambdas capture their settings by value.
 */
#include "script/raReportRTTI.h"

#include "platform/core/StringList.h"
#include "platform/graphics/Icon.h"
#include "report/data/ppASField.h"
#include "report/data/ppDataPipeline.h"
#include "report/data/ppParameter.h"
#include "report/devices/ppFileDevice.h"
#include "report/engine/ppBands.h"
#include "report/model/ppCache.h"
#include "report/model/ppCustomEngine.h"
#include "report/model/ppForms.h"
#include "report/model/ppGroup.h"
#include "report/model/ppPrinter.h"
#include "report/model/ppSettings.h"
#include "report/page/ppPublisher.h"
#include "script/raTemplateRTTI.h"

// The second name is the parent adapter and has to agree with the DECLARE_ADAPTER line in the
// header. Putting a new level between two adapters means changing both places, and the child's
// line as well as the new one.
IMPLEMENT_ADAPTER(TraTppProducerRTTI, TraTppRelativeRTTI)
IMPLEMENT_ADAPTER(TraTppCustomReportRTTI, TraTppProducerRTTI)
IMPLEMENT_ADAPTER(TraTppBandedReportRTTI, TraTppCustomReportRTTI)
IMPLEMENT_ADAPTER(TraTppReportRTTI, TraTppBandedReportRTTI)

namespace {

using E = TppEventID;
using S = const std::string&;

// An engine counter of a report; 0 without an engine.
template <class Get>
TraAdapterMember EngineMember(std::string name, Get get) {
  // The member belongs to the report although the value is the engine's, so a script writes PageNo
  // on the report itself. The engine is fetched inside the lambda at each read, so a report whose
  // engine is replaced or removed later is still read correctly. get is copied into the lambda
  // because the table keeps it long after this function returns.
  return raProp<TppCustomReport>(std::move(name), [get](TppCustomReport* r) {
    TppCustomEngine* engine = r->Engine();
    // decltype never evaluates its operand, so the null engine is not dereferenced in the second
    // branch. It only supplies the getter's return type, whose empty value is the result: 0 for an
    // integer counter. Taking the type from get keeps both branches the same and lets one template
    // serve counters of different types.
    return engine ? get(*engine) : decltype(get(*engine)){};
  });
}

// A band of the banded report, read-only, under its class.
TraAdapterMember BandMember(std::string name, const TClassInfo& cls, int bandType) {
  // One lambda serves every band type, so its return type cannot name the specific band class; cls
  // supplies that, letting a script use Title as a TppTitleBand. The group index is fixed at 0,
  // since these bands belong to no group. bandType and cls have to name the same kind of band, as
  // nothing here compares them.
  return raClassProp<TppBandedReport>(std::move(name), cls,
                                      [bandType](TppBandedReport* r) { return r->GetBand(bandType, 0); });
}

TraAdapterMember GroupBandMember(std::string name, const TClassInfo& cls, int bandType) {
  // The script's Index becomes the group index, so GroupHeader[1] calls GetBand(ppbtGroupHeader,
  // 1). The index is passed on as given, with no range check at this level.
  TraAdapterMember m = raIndexed<TppBandedReport>(
      std::move(name), "Index", [bandType](TppBandedReport* r, int32_t i) { return r->GetBand(bandType, i); });
  // raIndexed takes no class argument, so the band class is set afterwards on the last parameter
  // entry. This relies on that entry being the one that describes the band, behind Index. Only the
  // address of cls is stored, so it must live as long as the static table.
  m.Params.back().ClassType = &cls;
  return m;
}

}  // namespace

// Lists what every report inherits from its producer: output settings, dialogs, devices and
// printing state. A name added here becomes visible to the three report adapters below as well, so
// check their tables for the same name first.
const TraAdapterTable& TraTppProducerRTTI::Table() {
  using C = TppProducer;
  // Built once, on the first call; C++ makes that initialisation thread-safe, and later calls
  // return the same table. An entry with a getter and a setter can be assigned from a script,
  // while one with a getter alone gives no way to write, as with Printing or Version. Each raEvent
  // ties a script name to the TppEventID of the report event, so the two must stay matched.
  static const TraAdapterTable table({
      raProp<C>("AllowPrintToArchive", &C::GetAllowPrintToArchive, &C::SetAllowPrintToArchive),
      raProp<C>("AllowPrintToFile", &C::GetAllowPrintToFile, &C::SetAllowPrintToFile),
      raProp<C>("ArchiveFileName", &C::GetArchiveFileName, &C::SetArchiveFileName),
      raProp<C>("CancelDialog", &C::CancelDialog),
      raProp<C>("Converted", &C::Converted),
      raProp<C>("ConvertedFromPre40", &C::ConvertedFromPre40),
      raProp<C>("CurrentPage", &C::CurrentPage),
      raProp<C>("DeviceType", &C::GetDeviceType, &C::SetDeviceType),
      raProp<C>("EnableProcessMessages", &C::EnableProcessMessages).NotWritten(),
      raClassProp<C>("FileDevice", TppFileDevice::ClassInfo(), &C::FileDevice),
      raProp<C>("Icon", &C::GetIcon, &C::SetIcon),
      raProp<C>("Language", &C::GetLanguage, &C::SetLanguage).Described(true),
      raProp<C>("LanguageIndex", &C::LanguageIndex),
      raProp<C>("ModalCancelDialog", &C::GetModalCancelDialog, &C::SetModalCancelDialog),
      raProp<C>("ModalPreview", &C::GetModalPreview, &C::SetModalPreview),
      raProp<C>("PreviewForm", &C::PreviewForm),
      raProp<C>("PreviewFormSettings", &C::GetPreviewFormSettings, &C::SetPreviewFormSettings).Described(true),
      raProp<C>("PrinterSetup", &C::GetPrinterSetup),
      raProp<C>("Printer", &C::GetPrinter),
      raProp<C>("PrintDialog", &C::PrintDialog),
      raProp<C>("Printing", &C::Printing),
      raProp<C>("Producing", &C::Producing),
      raProp<C>("PrinterDevice", &C::PrinterDevice),
      raProp<C>("Publisher", &C::Publisher),
      raProp<C>("SavePrinterSetup", &C::GetSavePrinterSetup, &C::SetSavePrinterSetup),
      raProp<C>("ShowAutoSearchDialog", &C::GetShowAutoSearchDialog, &C::SetShowAutoSearchDialog),
      raProp<C>("ShowCancelDialog", &C::GetShowCancelDialog, &C::SetShowCancelDialog),
      raProp<C>("ShowPrintDialog", &C::GetShowPrintDialog, &C::SetShowPrintDialog),
      raProp<C>("TextFileName", &C::GetTextFileName, &C::SetTextFileName),
      raProp<C>("TextFileType", &C::GetTextFileType, &C::SetTextFileType),
      raProp<C>("TextSearchSettings", &C::GetTextSearchSettings, &C::SetTextSearchSettings).Described(true),
      raProp<C>("Version", &C::Version),
      raProp<C>("VersionNo", &C::VersionNo),
      raMethod<C>("Cancel", {}, [](C* p) { p->Cancel(); }),
      // The runtime has no mail transport: described, performed by no adapter.
      raMethod<C>("SendMail", {}, [](C*) {}).WithoutInvoke(),
      raEvent("AfterPrint", E::evAfterPrint),
      raEvent("BeforePrint", E::evBeforePrint),
      raEvent("OnCancel", E::evOnCancel),
      raEvent("OnCancelDialogCreate", E::evOnCancelDialogCreate),
      raEvent("OnCancelDialogClose", E::evOnCancelDialogClose),
      raEvent("OnAssignPreviewFormSettings", E::evOnAssignPreviewFormSettings),
      raEvent("OnPageRequest", E::evOnPageRequest),
      raEvent("OnPreviewFormCreate", E::evOnPreviewFormCreate),
      raEvent("OnPreviewFormClose", E::evOnPreviewFormClose),
      raEvent("OnPrintDialogCreate", E::evOnPrintDialogCreate),
      raEvent("OnPrintDialogClose", E::evOnPrintDialogClose),
      raEvent("OnSaveText", E::evOnSaveText),
  });
  return table;
}

const TraAdapterTable& TraTppCustomReportRTTI::Table() {
  using C = TppCustomReport;
  using G = const TppCustomEngine&;
  // AbsolutePage and AbsolutePageNo share one getter, as do Page and PageNo, so change both of a
  // pair together. The const_casts are there because GetPageNo and GetPageCount are not const
  // while EngineMember passes a const reference; the engine comes from a non-const pointer, so the
  // cast is well defined. ReportDesigner yields null when there is no designer or it is not a
  // TComponent. GetBand takes its type as an int32_t, and ParamEnum(0, ...) gives that first
  // parameter its enum name. The closing name list repeats entries of the table and must match
  // their spelling.
  static const TraAdapterTable table =
      TraAdapterTable(
          {
              EngineMember("AbsolutePage", [](G e) { return e.AbsolutePageNo(); }),
              EngineMember("AbsolutePageNo", [](G e) { return e.AbsolutePageNo(); }),
              EngineMember("AbsolutePageCount", [](G e) { return e.AbsolutePageCount(); }),
              raProp<C>("BandCount", &C::BandCount),
              EngineMember("CurrentColumn", [](G e) { return e.CurrentColumn(); }),
              raProp<C>("DonePrinting", &C::DonePrinting),
              raProp<C>("Engine", &C::Engine),
              raProp<C>("FirstPass", &C::FirstPass),
              raProp<C>("GroupCount", &C::GroupCount),
              raProp<C>("MainReport", &C::GetMainReport),
              raProp<C>("mmColumnWidth", &C::mmColumnWidth),
              raProp<C>("Modified", &C::Modified).NotWritten(),
              EngineMember("Page", [](G e) { return const_cast<TppCustomEngine&>(e).GetPageNo(); }),
              EngineMember("PageNo", [](G e) { return const_cast<TppCustomEngine&>(e).GetPageNo(); }),
              EngineMember("PageBandCount", [](G e) { return e.PageBandCount(); }),
              EngineMember("PageCount", [](G e) { return const_cast<TppCustomEngine&>(e).GetPageCount(); }),
              raProp<C>("ParentReport", &C::ParentReport),
              raClassProp<C>("ReportDesigner", TComponent::ClassInfo(),
                             [](C* r) { return dynamic_cast<TComponent*>(r->ReportDesigner()); }),
              raProp<C>("PrintDateTime", &C::PrintDateTime).As(TraDataType::daDateTime),
              raProp<C>("PrintingAsSubReport", &C::PrintingAsSubReport),
              EngineMember("ReportBandCount", [](G e) { return e.ReportBandCount(); }),
              raProp<C>("SecondPass", &C::SecondPass),
              raProp<C>("spColumnWidth", &C::GetspColumnWidth),
              raProp<C>("AutoStop", [](C* r) { return r->AutoStop; }, [](C* r, bool v) { r->AutoStop = v; }),
              raProp<C>("Columns", &C::Columns, &C::SetColumns),
              raProp<C>("ColumnPositions", &C::GetColumnPositions, &C::SetColumnPositions),
              raProp<C>("ColumnWidth", &C::GetColumnWidth, &C::SetColumnWidth),
              raProp<C>("DataPipeline", &C::DataPipeline, &C::SetDataPipeline),
              raProp<C>("PageLimit", &C::PageLimit, &C::SetPageLimit),
              raProp<C>("PassSetting", &C::PassSetting, &C::SetPassSetting),
              raProp<C>("SaveAsTemplate", [](C* r) { return r->SaveAsTemplate; },
                        [](C* r, bool v) { r->SaveAsTemplate = v; }),
              raClassProp<C>("Template", TraTemplateClass<&TppTemplateClasses::ReportTemplate>::ClassInfo(), &C::GetTemplate,
                             &C::SetTemplate),
              raProp<C>("Units", &C::Units, &C::SetUnits),
              raIndexed<C>("Bands", "Index", [](C* r, int32_t i) { return r->Bands(i); }),
              raIndexed<C>("Groups", "Index", [](C* r, int32_t i) { return r->Groups(i); }),
              raMethod<C>("CreateDefaultBands", {}, [](C* r) { r->CreateDefaultBands(); }),
              raMethod<C>("Stop", {}, [](C* r) { r->Stop(); }),
              raMethod<C>("GetBand", {"BandType", "GroupIndex"},
                          [](C* r, int32_t type, int32_t group) { return r->GetBand(type, group); })
                  .ParamEnum(0, "TppBandType"),
              raMethod<C>("PageLimitReached", {}, [](C* r) { r->PageLimitReached(); }),
              raEvent("OnEndColumn", E::evOnEndColumn),
              raEvent("OnEndFirstPass", E::evOnEndFirstPass),
              raEvent("OnEndPage", E::evOnEndPage),
              raEvent("OnEndSecondPass", E::evOnEndSecondPass),
              raEvent("OnNoData", E::evOnNoData),
              raEvent("OnStartColumn", E::evOnStartColumn),
              raEvent("OnStartFirstPass", E::evOnStartFirstPass),
              raEvent("OnStartPage", E::evOnStartPage),
              raEvent("OnStartSecondPass", E::evOnStartSecondPass),
          },
          {"AbsolutePageNo", "AbsolutePageCount", "Bands", "BandCount", "CurrentColumn", "FirstPass", "Groups",
           "GroupCount", "MainReport", "PageNo", "PageBandCount", "PageCount", "PrintDateTime", "ReportBandCount",
           "SecondPass", "CreateDefaultBands", "Stop", "PageLimitReached"})
          .RemoveEvent("OnPrintingComplete");
  return table;
}

// Each band goes by two names that read the same object, such as Detail and DetailBand, both
// GetBand(ppbtDetail, 0). Only the two group kinds take an index, because a report can hold one
// such band for each group.
const TraAdapterTable& TraTppBandedReportRTTI::Table() {
  // The 18 entries form nine pairs, and the second list holds just the short name of each pair. A
  // new band therefore needs two entries above and one name below.
  static const TraAdapterTable table(
      {
          BandMember("ColumnHeader", TppColumnHeaderBand::ClassInfo(), ppbtColumnHeader),
          BandMember("ColumnHeaderBand", TppColumnHeaderBand::ClassInfo(), ppbtColumnHeader),
          BandMember("ColumnFooter", TppColumnFooterBand::ClassInfo(), ppbtColumnFooter),
          BandMember("ColumnFooterBand", TppColumnFooterBand::ClassInfo(), ppbtColumnFooter),
          BandMember("Title", TppTitleBand::ClassInfo(), ppbtTitle),
          BandMember("TitleBand", TppTitleBand::ClassInfo(), ppbtTitle),
          BandMember("Header", TppHeaderBand::ClassInfo(), ppbtHeader),
          BandMember("HeaderBand", TppHeaderBand::ClassInfo(), ppbtHeader),
          BandMember("Detail", TppDetailBand::ClassInfo(), ppbtDetail),
          BandMember("DetailBand", TppDetailBand::ClassInfo(), ppbtDetail),
          BandMember("Footer", TppFooterBand::ClassInfo(), ppbtFooter),
          BandMember("FooterBand", TppFooterBand::ClassInfo(), ppbtFooter),
          BandMember("Summary", TppSummaryBand::ClassInfo(), ppbtSummary),
          BandMember("SummaryBand", TppSummaryBand::ClassInfo(), ppbtSummary),
          GroupBandMember("GroupHeader", TppGroupHeaderBand::ClassInfo(), ppbtGroupHeader),
          GroupBandMember("GroupHeaderBand", TppGroupHeaderBand::ClassInfo(), ppbtGroupHeader),
          GroupBandMember("GroupFooter", TppGroupFooterBand::ClassInfo(), ppbtGroupFooter),
          GroupBandMember("GroupFooterBand", TppGroupFooterBand::ClassInfo(), ppbtGroupFooter),
      },
      {"ColumnHeader", "ColumnFooter", "Title", "Header", "Detail", "Footer", "Summary", "GroupHeader",
       "GroupFooter"});
  return table;
}

const TraAdapterTable& TraTppReportRTTI::Table() {
  using C = TppReport;
  // AutoSearchFields returns null while the report has no search fields, without asking the report
  // for one; otherwise the index goes on unchanged. PreviewForm in the second list is not defined
  // in this table but in the producer's, so that list may name inherited members too.
  static const TraAdapterTable table(
      {
          raProp<C>("ActiveReport", &C::ActiveChildReport),
          raProp<C>("AutoSearchDialog", &C::AutoSearchDialog),
          raProp<C>("AutoSearchDescription", &C::GetAutoSearchDescriptionAsString),
          raProp<C>("AutoSearchFieldCount", &C::AutoSearchFieldCount),
          raProp<C>("CacheManager", &C::CacheManager),
          raProp<C>("CachePages", &C::GetCachePages, &C::SetCachePages),
          raProp<C>("Parameters", &C::GetParameters, &C::SetParameters),
          raIndexed<C>("AutoSearchFields", "Index",
                       [](C* r, int32_t i) { return r->AutoSearchFieldCount() > 0 ? r->AutoSearchFields(i) : nullptr; }),
          raMethod<C>("AutoSearchCriteriaByName", {"const aDataPipelineName", "const aFieldName"},
                      [](C* r, S pipeline, S field) { return r->AutoSearchCriteriaByName(pipeline, field); }),
          raMethod<C>("CreateAutoSearchCriteria",
                      {"const aDataPipelineName", "const aFieldName", "aOperator", "const aExpression", "aMandatory"},
                      [](C* r, S pipeline, S field, TppSearchOperatorType op, S expression, bool mandatory) {
                        // The five names in the list above follow the order of the lambda's
                        // parameters. Adding, removing or moving a parameter means changing both,
                        // or a script's arguments would be described under the wrong names.
                        return r->CreateAutoSearchCriteria(pipeline, field, op, expression, mandatory);
                      }),
          raMethod<C>("DisplayAutoSearchDialog", {}, [](C* r) { return r->DisplayAutoSearchDialog(); }),
          raMethod<C>("GetAutoSearchDescriptionLines", {"aLines"},
                      [](C* r, TStrings* lines) {
                        // The report wants a reference, and dereferencing a null pointer to make
                        // one is undefined, so a script that passes nil gets no lines and no
                        // error.
                        if (lines) r->GetAutoSearchDescriptionLines(*lines);
                      }),
          raEvent("AfterOpenDataPipelines", E::evAfterOpenDataPipelines),
          raEvent("BeforeOpenDataPipelines", E::evBeforeOpenDataPipelines),
          raEvent("BeforeAutoSearchDialogCreate", E::evBeforeAutoSearchDialogCreate),
          raEvent("AfterAutoSearchDialogCreate", E::evAfterAutoSearchDialogCreate),
          raEvent("OnAutoSearchDialogClose", E::evOnAutoSearchDialogClose),
          raEvent("OnGetAutoSearchValues", E::evOnGetAutoSearchValues),
          raEvent("OnInitializeParameters", E::evOnInitializeParameters),
          raEvent("OnOutlineNodeCreate", E::evOnOutlineNodeCreate),
      },
      {"PreviewForm", "Parameters", "AutoSearchCriteriaByName", "CreateAutoSearchCriteria",
       "GetAutoSearchDescriptionLines", "DisplayAutoSearchDialog"});
  return table;
}
