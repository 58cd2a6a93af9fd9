/*
 * Describes the scriptable events of the report classes, plus the FieldValues property of a data
 * pipeline, to the script language. Each adapter class pairs one report class with a constant
 * table of event names and IDs. A lookup searches the adapter's own table first and then climbs to
 * its parent adapter, so a derived class lists only the events it adds. Describing an event and
 * building its parameter list both start from the same table entry, which keeps the two answers
 * consistent. The adapters are shared objects built on first use; raRegisterReportAdapters hands
 * them to the registry and raUnregisterReportAdapters takes the same objects out again.
 */
#include "script/raReportAdapters.h"

#include <span>

#include "report/model/ppProducer.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppReport.h"
#include "report/data/ppDataPipeline.h"
#include "report/model/ppBand.h"
#include "report/model/ppGroup.h"
#include "report/model/ppPrintable.h"
#include "report/components/ppCtrls.h"
#include "report/components/ppVar.h"
#include "report/components/ppDBCalc.h"
#include "report/model/ppEvents.h"
#include "report/model/ppUtils.h"

// The parent named in each entry here is also the base class passed as Parent to DescribeEventOr
// and EventParamsOr further down. Keep the two in step when adding or moving an adapter, or the
// class information and the event lookup will follow different chains.
IMPLEMENT_CLASSINFO(TraTppProducerRTTI, (TClassInfo::Define<TraTppProducerRTTI, TraTppRelativeRTTI>("TraTppProducerRTTI")))
IMPLEMENT_CLASSINFO(TraTppCustomReportRTTI, (TClassInfo::Define<TraTppCustomReportRTTI, TraTppProducerRTTI>("TraTppCustomReportRTTI")))
IMPLEMENT_CLASSINFO(TraTppReportRTTI, (TClassInfo::Define<TraTppReportRTTI, TraTppCustomReportRTTI>("TraTppReportRTTI")))
IMPLEMENT_CLASSINFO(TraTppDataPipelineRTTI, (TClassInfo::Define<TraTppDataPipelineRTTI, TraTppRelativeRTTI>("TraTppDataPipelineRTTI")))
IMPLEMENT_CLASSINFO(TraTppBandRTTI, (TClassInfo::Define<TraTppBandRTTI, TraTppRelativeRTTI>("TraTppBandRTTI")))
IMPLEMENT_CLASSINFO(TraTppGroupRTTI, (TClassInfo::Define<TraTppGroupRTTI, TraTppRelativeRTTI>("TraTppGroupRTTI")))
IMPLEMENT_CLASSINFO(TraTppPrintableRTTI, (TClassInfo::Define<TraTppPrintableRTTI, TraTppRelativeRTTI>("TraTppPrintableRTTI")))
IMPLEMENT_CLASSINFO(TraTppCustomTextRTTI, (TClassInfo::Define<TraTppCustomTextRTTI, TraTppPrintableRTTI>("TraTppCustomTextRTTI")))
IMPLEMENT_CLASSINFO(TraTppVariableRTTI, (TClassInfo::Define<TraTppVariableRTTI, TraTppCustomTextRTTI>("TraTppVariableRTTI")))
IMPLEMENT_CLASSINFO(TraTppDBCalcRTTI, (TClassInfo::Define<TraTppDBCalcRTTI, TraTppCustomTextRTTI>("TraTppDBCalcRTTI")))

namespace {

using D = TraDataType;
using E = TppEventID;

// Name points to a string literal and the tables are constants, so a pointer to an entry stays
// valid for the whole run.
struct TEventEntry {
  const char* Name;
  E ID;
};

// These names are also reached from the custom report and report adapters, which climb to this
// table. AfterPrint and BeforePrint appear again in the band table with other IDs, so an event
// name identifies an event only together with the adapter it is asked of.
constexpr TEventEntry kProducerEvents[] = {
    {"AfterPrint", E::evAfterPrint}, {"BeforePrint", E::evBeforePrint}, {"OnCancel", E::evOnCancel}, {"OnCancelDialogCreate", E::evOnCancelDialogCreate}, {"OnCancelDialogClose", E::evOnCancelDialogClose}, {"OnAssignPreviewFormSettings", E::evOnAssignPreviewFormSettings}, {"OnPageRequest", E::evOnPageRequest}, {"OnPreviewFormCreate", E::evOnPreviewFormCreate}, {"OnPreviewFormClose", E::evOnPreviewFormClose}, {"OnPrintDialogCreate", E::evOnPrintDialogCreate}, {"OnPrintDialogClose", E::evOnPrintDialogClose}, {"OnSaveText", E::evOnSaveText}};
constexpr TEventEntry kCustomReportEvents[] = {
    {"OnEndColumn", E::evOnEndColumn}, {"OnEndFirstPass", E::evOnEndFirstPass}, {"OnEndPage", E::evOnEndPage}, {"OnEndSecondPass", E::evOnEndSecondPass}, {"OnNoData", E::evOnNoData}, {"OnStartColumn", E::evOnStartColumn}, {"OnStartFirstPass", E::evOnStartFirstPass}, {"OnStartPage", E::evOnStartPage}, {"OnStartSecondPass", E::evOnStartSecondPass}};
// A name asked of the report adapter passes through this table, then the custom report's, then the
// producer's. One that is in none of them has been compared with 8 + 9 + 12 = 29 entries before it
// reaches TraTppRelativeRTTI.
constexpr TEventEntry kReportEvents[] = {
    {"AfterOpenDataPipelines", E::evAfterOpenDataPipelines}, {"BeforeOpenDataPipelines", E::evBeforeOpenDataPipelines}, {"BeforeAutoSearchDialogCreate", E::evBeforeAutoSearchDialogCreate}, {"AfterAutoSearchDialogCreate", E::evAfterAutoSearchDialogCreate}, {"OnAutoSearchDialogClose", E::evOnAutoSearchDialogClose}, {"OnGetAutoSearchValues", E::evOnGetAutoSearchValues}, {"OnInitializeParameters", E::evOnInitializeParameters}, {"OnOutlineNodeCreate", E::evOnOutlineNodeCreate}};
// FieldValues is missing here because it is a property, not an event; the pipeline adapter answers
// for it before this table is searched.
constexpr TEventEntry kDataPipelineEvents[] = {
    {"AfterClose", E::evAfterClose}, {"AfterOpen", E::evAfterOpen}, {"BeforeClose", E::evBeforeClose}, {"BeforeOpen", E::evBeforeOpen}, {"OnRecordPositionChange", E::evOnRecordPositionChange}, {"OnMasterRecordPositionChange", E::evOnMasterRecordPositionChange}, {"OnTraversal", E::evOnTraversal}, {"OnGotoBookmark", E::evOnGotoBookmark}, {"OnDataChange", E::evOnDataChange}, {"OnFirst", E::evOnFirst}, {"OnNext", E::evOnNext}, {"OnPrior", E::evOnPrior}, {"OnLast", E::evOnLast}};
// AfterPrint and BeforePrint map to the band's own IDs, evBandAfterPrint and evBandBeforePrint,
// not to those of the producer. Swapping them would describe the event with the number and
// parameters of another one.
constexpr TEventEntry kBandEvents[] = {
    {"AfterPrint", E::evBandAfterPrint}, {"BeforePrint", E::evBandBeforePrint}, {"AfterGenerate", E::evAfterGenerate}, {"BeforeGenerate", E::evBeforeGenerate}};
constexpr TEventEntry kGroupEvents[] = {
    {"AfterGroupBreak", E::evAfterGroupBreak}, {"BeforeGroupBreak", E::evBeforeGroupBreak}, {"BeforeHeader", E::evBeforeHeader}, {"BeforeFooter", E::evBeforeFooter}, {"OnGetBreakValue", E::evOnGetBreakValue}};
constexpr TEventEntry kPrintableEvents[] = {
    {"OnPrint", E::evOnPrint}, {"OnDrawCommandCreate", E::evOnDrawCommandCreate}, {"OnDrawCommandClick", E::evOnDrawCommandClick}};
constexpr TEventEntry kCustomTextEvents[] = {
    {"OnGetText", E::evOnGetText}};
// OnCalc has the same ID here and in the DBCalc table. The two adapters are siblings below the
// custom text adapter, so neither lookup passes through the other's table and both need their own
// entry.
constexpr TEventEntry kVariableEvents[] = {
    {"OnCalc", E::evOnCalc}, {"OnReset", E::evOnReset}};
constexpr TEventEntry kDBCalcEvents[] = {
    {"OnCalc", E::evOnCalc}, {"OnGroupBreak", E::evOnGroupBreak}};

// The first match wins, so a name repeated within one table would hide its later entry. The result
// points into the table and is not to be freed; nullptr means that the caller should try the
// parent adapter.
const TEventEntry* FindEvent(std::span<const TEventEntry> aTable, std::string_view aName) {
  for (const TEventEntry& e : aTable)
    if (ppEqualText(e.Name, aName)) return &e;
  return nullptr;
}

// The description of a table event; any other name goes to the parent adapter.
template <class Parent>
bool DescribeEventOr(const Parent& aSelf, std::span<const TEventEntry> aTable, const TClassInfo& aClass,
                     std::string_view aName, TraMemberInfo& aInfo) {
  const TEventEntry* e = FindEvent(aTable, aName);
  // The qualified call bypasses virtual dispatch. A plain virtual call would land in the same
  // override again and recurse without end.
  if (!e) return aSelf.Parent::DescribeMember(aClass, aName, aInfo);
  // The name reported is the table's spelling, not the caller's. The parameter list is built only
  // to learn whether the event has one and is dropped at once; an event without a list is still
  // described, with that flag false.
  aSelf.DescribeEvent(e->Name, ppEventNo(e->ID), ppCreateEventParamList(e->ID) != nullptr, aInfo);
  return true;
}

// The parameter list a table event's sender uses; any other name goes to the parent adapter.
template <class Parent>
std::unique_ptr<TraParamList> EventParamsOr(const Parent& aSelf, std::span<const TEventEntry> aTable,
                                            std::string_view aName) {
  const TEventEntry* e = FindEvent(aTable, aName);
  // A null list for an event found in the table is a final answer, meaning that it has no
  // parameters; the parent is asked only when the name itself is unknown here.
  return e ? ppCreateEventParamList(e->ID) : aSelf.Parent::CreateParamList(aName);
}

// An empty member name on a data pipeline is FieldValues.
bool IsFieldValues(std::string_view aName) { return aName.empty() || ppEqualText(aName, "FieldValues"); }

}  // namespace

// The local static is built on the first call, and C++ makes that initialization thread-safe.
// Later calls return the same object, so registering and unregistering refer to one identity.
const TraTppProducerRTTI& TraTppProducerRTTI::Instance() {
  static const TraTppProducerRTTI instance;
  return instance;
}

const TClassInfo& TraTppProducerRTTI::ReferencedClass() const { return TppProducer::ClassInfo(); }

// The template argument must be the direct base adapter, since naming a more distant one would
// skip the tables in between. cls plays no part in the table search and is only passed on to the
// parent.
bool TraTppProducerRTTI::DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const {
  return DescribeEventOr<TraTppRelativeRTTI>(*this, kProducerEvents, cls, name, info);
}

std::unique_ptr<TraParamList> TraTppProducerRTTI::CreateParamList(std::string_view name) const {
  return EventParamsOr<TraTppRelativeRTTI>(*this, kProducerEvents, name);
}

const TraTppCustomReportRTTI& TraTppCustomReportRTTI::Instance() {
  static const TraTppCustomReportRTTI instance;
  return instance;
}

const TClassInfo& TraTppCustomReportRTTI::ReferencedClass() const { return TppCustomReport::ClassInfo(); }

// Asked for OnCancel, this finds nothing in kCustomReportEvents and continues in the producer
// adapter, whose table has it. OnEndPage is answered here without climbing.
bool TraTppCustomReportRTTI::DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const {
  return DescribeEventOr<TraTppProducerRTTI>(*this, kCustomReportEvents, cls, name, info);
}

std::unique_ptr<TraParamList> TraTppCustomReportRTTI::CreateParamList(std::string_view name) const {
  return EventParamsOr<TraTppProducerRTTI>(*this, kCustomReportEvents, name);
}

const TraTppReportRTTI& TraTppReportRTTI::Instance() {
  static const TraTppReportRTTI instance;
  return instance;
}

const TClassInfo& TraTppReportRTTI::ReferencedClass() const { return TppReport::ClassInfo(); }

bool TraTppReportRTTI::DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const {
  return DescribeEventOr<TraTppCustomReportRTTI>(*this, kReportEvents, cls, name, info);
}

std::unique_ptr<TraParamList> TraTppReportRTTI::CreateParamList(std::string_view name) const {
  return EventParamsOr<TraTppCustomReportRTTI>(*this, kReportEvents, name);
}

const TraTppDataPipelineRTTI& TraTppDataPipelineRTTI::Instance() {
  static const TraTppDataPipelineRTTI instance;
  return instance;
}

const TClassInfo& TraTppDataPipelineRTTI::ReferencedClass() const { return TppDataPipeline::ClassInfo(); }

// FieldValues is checked first because an empty name also stands for it and must not travel on to
// the event table or the parent. The description gets the full name even when the caller passed an
// empty one.
bool TraTppDataPipelineRTTI::DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const {
  if (IsFieldValues(name)) {
    DescribeIndexedProperty("FieldValues", info);
    return true;
  }
  return DescribeEventOr<TraTppRelativeRTTI>(*this, kDataPipelineEvents, cls, name, info);
}

// The order of the two parameters is a contract with InvokeMethod, which reads the field name from
// index 0 and writes the value to index 1. A change to the order or the types here needs the same
// change there.
std::unique_ptr<TraParamList> TraTppDataPipelineRTTI::CreateParamList(std::string_view name) const {
  if (IsFieldValues(name)) {
    auto list = std::make_unique<TraParamList>();
    list->AddParam("FieldName", D::daString);
    list->AddParam("Result", D::daVariant);
    return list;
  }
  return EventParamsOr<TraTppRelativeRTTI>(*this, kDataPipelineEvents, name);
}

// Reads the field named in parameter 0 and leaves its value in parameter 1, so params must have
// the layout that CreateParamList builds for FieldValues. The cast is not checked at run time:
// object must be a TppDataPipeline. isGet matters only for the other names, which go to the parent
// together with it.
bool TraTppDataPipelineRTTI::InvokeMethod(TObject* object, std::string_view name, bool isGet,
                                           TraParamList& params) const {
  if (!IsFieldValues(name)) return TraTppRelativeRTTI::InvokeMethod(object, name, isGet, params);
  // Read-only: a store reads as well.
  params.Set<Variant>(1, static_cast<TppDataPipeline*>(object)->FieldValues(params.Get<std::string>(0)));
  return true;
}

const TraTppBandRTTI& TraTppBandRTTI::Instance() {
  static const TraTppBandRTTI instance;
  return instance;
}

const TClassInfo& TraTppBandRTTI::ReferencedClass() const { return TppBand::ClassInfo(); }

// The band adapter sits directly below TraTppRelativeRTTI, so its AfterPrint never meets the
// producer's entry of the same name.
bool TraTppBandRTTI::DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const {
  return DescribeEventOr<TraTppRelativeRTTI>(*this, kBandEvents, cls, name, info);
}

std::unique_ptr<TraParamList> TraTppBandRTTI::CreateParamList(std::string_view name) const {
  return EventParamsOr<TraTppRelativeRTTI>(*this, kBandEvents, name);
}

const TraTppGroupRTTI& TraTppGroupRTTI::Instance() {
  static const TraTppGroupRTTI instance;
  return instance;
}

const TClassInfo& TraTppGroupRTTI::ReferencedClass() const { return TppGroup::ClassInfo(); }

bool TraTppGroupRTTI::DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const {
  return DescribeEventOr<TraTppRelativeRTTI>(*this, kGroupEvents, cls, name, info);
}

std::unique_ptr<TraParamList> TraTppGroupRTTI::CreateParamList(std::string_view name) const {
  return EventParamsOr<TraTppRelativeRTTI>(*this, kGroupEvents, name);
}

const TraTppPrintableRTTI& TraTppPrintableRTTI::Instance() {
  static const TraTppPrintableRTTI instance;
  return instance;
}

const TClassInfo& TraTppPrintableRTTI::ReferencedClass() const { return TppPrintable::ClassInfo(); }

// The custom text, variable and DBCalc adapters end up here for names they do not list themselves,
// which is how OnPrint works on all of them without being repeated.
bool TraTppPrintableRTTI::DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const {
  return DescribeEventOr<TraTppRelativeRTTI>(*this, kPrintableEvents, cls, name, info);
}

std::unique_ptr<TraParamList> TraTppPrintableRTTI::CreateParamList(std::string_view name) const {
  return EventParamsOr<TraTppRelativeRTTI>(*this, kPrintableEvents, name);
}

const TraTppCustomTextRTTI& TraTppCustomTextRTTI::Instance() {
  static const TraTppCustomTextRTTI instance;
  return instance;
}

const TClassInfo& TraTppCustomTextRTTI::ReferencedClass() const { return TppCustomText::ClassInfo(); }

bool TraTppCustomTextRTTI::DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const {
  return DescribeEventOr<TraTppPrintableRTTI>(*this, kCustomTextEvents, cls, name, info);
}

std::unique_ptr<TraParamList> TraTppCustomTextRTTI::CreateParamList(std::string_view name) const {
  return EventParamsOr<TraTppPrintableRTTI>(*this, kCustomTextEvents, name);
}

const TraTppVariableRTTI& TraTppVariableRTTI::Instance() {
  static const TraTppVariableRTTI instance;
  return instance;
}

const TClassInfo& TraTppVariableRTTI::ReferencedClass() const { return TppVariable::ClassInfo(); }

// Asked for OnPrint, the search fails in kVariableEvents and in kCustomTextEvents and succeeds in
// kPrintableEvents, two levels up. OnReset is found at once.
bool TraTppVariableRTTI::DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const {
  return DescribeEventOr<TraTppCustomTextRTTI>(*this, kVariableEvents, cls, name, info);
}

std::unique_ptr<TraParamList> TraTppVariableRTTI::CreateParamList(std::string_view name) const {
  return EventParamsOr<TraTppCustomTextRTTI>(*this, kVariableEvents, name);
}

const TraTppDBCalcRTTI& TraTppDBCalcRTTI::Instance() {
  static const TraTppDBCalcRTTI instance;
  return instance;
}

const TClassInfo& TraTppDBCalcRTTI::ReferencedClass() const { return TppDBCalc::ClassInfo(); }

bool TraTppDBCalcRTTI::DescribeMember(const TClassInfo& cls, std::string_view name, TraMemberInfo& info) const {
  return DescribeEventOr<TraTppCustomTextRTTI>(*this, kDBCalcEvents, cls, name, info);
}

// OnGroupBreak gets its list from this adapter's table, while OnGetText is not listed there and
// gets its list from the custom text adapter.
std::unique_ptr<TraParamList> TraTppDBCalcRTTI::CreateParamList(std::string_view name) const {
  return EventParamsOr<TraTppCustomTextRTTI>(*this, kDBCalcEvents, name);
}

// Parents come before the adapters derived from them. A new adapter has to be added here and to
// raUnregisterReportAdapters, since neither list is derived from the other.
void raRegisterReportAdapters() {
  raRegisterAdapterClass(TraTppProducerRTTI::Instance());
  raRegisterAdapterClass(TraTppCustomReportRTTI::Instance());
  raRegisterAdapterClass(TraTppReportRTTI::Instance());
  raRegisterAdapterClass(TraTppDataPipelineRTTI::Instance());
  raRegisterAdapterClass(TraTppBandRTTI::Instance());
  raRegisterAdapterClass(TraTppGroupRTTI::Instance());
  raRegisterAdapterClass(TraTppPrintableRTTI::Instance());
  raRegisterAdapterClass(TraTppCustomTextRTTI::Instance());
  raRegisterAdapterClass(TraTppVariableRTTI::Instance());
  raRegisterAdapterClass(TraTppDBCalcRTTI::Instance());
}

// Runs in the exact reverse of the registration order, so a derived adapter is removed before its
// parent. Instance returns the objects that were registered, not new ones.
void raUnregisterReportAdapters() {
  raUnregisterAdapterClass(TraTppDBCalcRTTI::Instance());
  raUnregisterAdapterClass(TraTppVariableRTTI::Instance());
  raUnregisterAdapterClass(TraTppCustomTextRTTI::Instance());
  raUnregisterAdapterClass(TraTppPrintableRTTI::Instance());
  raUnregisterAdapterClass(TraTppGroupRTTI::Instance());
  raUnregisterAdapterClass(TraTppBandRTTI::Instance());
  raUnregisterAdapterClass(TraTppDataPipelineRTTI::Instance());
  raUnregisterAdapterClass(TraTppReportRTTI::Instance());
  raUnregisterAdapterClass(TraTppCustomReportRTTI::Instance());
  raUnregisterAdapterClass(TraTppProducerRTTI::Instance());
}
