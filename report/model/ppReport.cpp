/*
 * Supplies missing bands, takes a report from the print call to finished pages, and ties a child
 * report to the component and the report that hold it. Print asks for parameters and search values
 * first and goes on to the base class only if neither is cancelled. Pages are then made by the
 * engine through PageRequest, while the engine's cache events come back here and go to the cache
 * manager. Search fields and the parameter list are children too, but are held in members of their
 * own, so the child methods are overridden together and must agree. The Printing flag and
 * FInSearchStep decide what may be reset or freed at a given moment.
 */
#include "report/model/ppReport.h"

#include "platform/core/Application.h"
#include "platform/core/Filer.h"
#include "platform/core/StringList.h"
#include "platform/core/SysUtils.h"
#include "report/data/ppASField.h"
#include "report/data/ppDataPipeline.h"
#include "report/data/ppParameter.h"
#include "report/model/ppPrinterSetup.h"
#include "report/model/ppCustomEngine.h"
#include "report/model/ppCache.h"
#include "report/model/ppComponent.h"
#include "report/model/ppForms.h"
#include "report/model/ppPageIntf.h"
#include "report/model/ppGroup.h"
#include "report/model/ppResourceManager.h"
#include "report/model/ppSettings.h"
#include "report/model/ppUtils.h"

namespace {

constexpr int kMainString = 374;           // "Main"
constexpr int kNoDataPipelineString = 1134;  // "No Data Pipeline assigned."

}  // namespace

// Banded report.

TppBand* TppBandedReport::CreateBand(int aBandType, int aGroupIndex) {
  // Null means that nothing was created, also when the band already exists. A caller that wants
  // the band in either case has to ask GetBand first, as DetailBand does.
  if (GetBand(aBandType, aGroupIndex)) return nullptr;
  const bool groupBand = aBandType == ppbtGroupHeader || aBandType == ppbtGroupFooter;
  // A group band needs an existing group: with two groups, indexes 0 and 1 pass and 2 gives null.
  // Other band types are not checked against the group count.
  if (groupBand && (aGroupIndex < 0 || aGroupIndex >= GroupCount())) return nullptr;
  const TClassInfo* cls = GetBandClass(aBandType);
  TObject* created = cls ? cls->Create(nullptr) : nullptr;
  auto* band = dynamic_cast<TppBand*>(created);
  // Either there is no class for this type or the class did not make a band; an object of another
  // kind is freed here because nobody owns it yet.
  if (!band) {
    delete created;
    return nullptr;
  }
  // The band is created without an owner and gets its name before it is inserted, so the owner
  // never holds it unnamed.
  std::string childName;
  GetUniqueChildName(band, childName);
  band->SetName(childName);
  (Owner() ? Owner() : this)->InsertComponent(band);
  // A group band joins its group, which gives it to the report.
  if (groupBand)
    band->SetParentComponent(Groups(aGroupIndex));
  else
    band->SetReport(this);
  return band;
}

// Creates the band on first use. The result can still be null when CreateBand has no class for it.
TppBand* TppBandedReport::DetailBand() {
  TppBand* band = GetBand(ppbtDetail, 0);
  return band ? band : CreateBand(ppbtDetail, 0);
}

void TppBandedReport::EnsureBands() {
  // The default set is made only for a report with no bands at all; one that has some keeps them
  // and gets just the detail band and the missing half of each group's header and footer pair.
  if (BandCount() == 0) CreateDefaultBands();
  // Called for its side effect: it creates the detail band if the defaults or the existing bands
  // lack one.
  DetailBand();
  for (int i = 0; i < GroupCount(); ++i) {
    if (!GroupHeaderBand(i)) CreateBand(ppbtGroupHeader, i);
    if (!GroupFooterBand(i)) CreateBand(ppbtGroupFooter, i);
  }
}

void TppBandedReport::StartJob() {
  // Must come before the base class starts the job, which then finds the detail and group bands in
  // place.
  EnsureBands();
  TppCustomReport::StartJob();
}

// Report.

TppReport::TppReport(TComponent* aOwner)
    : TppBandedReport(aOwner),
      FCacheManager(std::make_unique<TppCacheManager>(this)),
      FOutlineSettings(std::make_unique<TppOutlineReportSettings>(this, this)) {
  // A report without an engine gets no hooks. With one, the four cache events lead to the Engine
  // methods below, and the report also listens to the engine for the two data pipeline events,
  // which EventNotify passes on to the handlers.
  if (TppCustomEngine* engine = Engine()) {
    engine->OnResetCache = TNotifyEvent(this, &TppReport::EngineResetCache);
    engine->OnRestoreCache = TNotifyEvent(this, &TppReport::EngineRestoreCache);
    engine->OnSaveCache = TNotifyEvent(this, &TppReport::EngineSaveCache);
    engine->OnGetCachedPageCount = TppCachedPageCountEvent(this, &TppReport::EngineCachedPageCount);
    engine->AddEventNotify(this);
    EventMask().Include(TppEventID::evBeforeOpenDataPipelines);
    EventMask().Include(TppEventID::evAfterOpenDataPipelines);
  }
}

TppReport::~TppReport() {
  // The order matters: listeners hear of the end while the fields, the parameters and the cache
  // manager still exist, and the fields go before the cache manager because a field that leaves
  // the report calls Reset.
  FOutline.reset();
  NotifyReportEnd();
  FreeAutoSearchFields();
  FCacheManager.reset();
  FOutlineSettings.reset();
  delete FParameters;
  FParameters = nullptr;
}

// Print route.

void TppReport::Print() {
  // Parameters come before the search step, so a handler can set them before any search dialog
  // opens. A cancel in either step returns without reaching the base Print.
  if (!InitializeParameters()) return;
  if (!AutoSearchStep()) return;
  TppBandedReport::Print();
}

bool TppReport::InitializeParameters() {
  NotifyReportStart();
  // The handler runs first and its answer is passed on with the event. Without a handler or
  // listener it stays False and printing goes on.
  bool aCancel = false;
  if (OnInitializeParameters) OnInitializeParameters(this, aCancel);
  SendEventNotifyWith(TppEventID::evOnInitializeParameters, aCancel);
  return !aCancel;
}

bool TppReport::AutoSearchStep() {
  // While this flag is set, DisplayAutoSearchDialog neither frees the dialog nor fires
  // OnGetAutoSearchValues. Both are left to this method, so the dialog still exists when the
  // handler reads the values.
  FInSearchStep = true;
  bool result = false;
  try {
    result = DisplayAutoSearchDialog();
    // Also reached when no dialog was shown, since that counts as accepted. An engine that has
    // already started is past the point where new values could be taken up, so the event is
    // skipped.
    if (result && !Engine()->HasState(ppesStarted) && !FAutoSearchFields.empty()) DoOnGetAutoSearchValues();
  } catch (...) {
    // The dialog and the flag are cleared on failure too; otherwise a later direct call of
    // DisplayAutoSearchDialog would behave as if it were still inside this step.
    FreeAutoSearchDialog();
    FInSearchStep = false;
    throw;
  }
  FreeAutoSearchDialog();
  FInSearchStep = false;
  return result;
}

bool TppReport::DisplayAutoSearchDialog() {
  // Fired before the setting is read, so a handler can still switch the dialog on or off.
  DoBeforeAutoSearchDialogCreate();
  if (!GetShowAutoSearchDialog()) return true;
  FreeAutoSearchDialog();
  FAutoSearchDialog = ppCreateForm<TppCustomAutoSearchDialog>(nullptr);
  // Having nothing to ask counts as consent: no form or no search fields leaves this True, and
  // only a dialog closed with something other than mrOk makes it False.
  bool result = true;
  if (FAutoSearchDialog) {
    FAutoSearchDialog->SetReport(this);
    FAutoSearchDialog->SetLanguageIndex(LanguageIndex());
    DoAfterAutoSearchDialogCreate();
  }
  try {
    if (FAutoSearchDialog && !FAutoSearchFields.empty()) {
      FAutoSearchDialog->SetAutoSearchFields(FAutoSearchFields);
      FAutoSearchDialog->OnCloseQuery = TNotifyEvent(this, &TppReport::AutoSearchDialogClose);
      FAutoSearchDialog->Init();
      result = FAutoSearchDialog->ShowModal() == mrOk;
      if (result) {
        // Pages made with the former search values no longer fit, so report and engine start over
        // before the new values are announced.
        Reset();
        Engine()->Reset();
        if (!FInSearchStep) DoOnGetAutoSearchValues();
      }
    }
  } catch (...) {
    if (!FInSearchStep) FreeAutoSearchDialog();
    throw;
  }
  if (!FInSearchStep) FreeAutoSearchDialog();
  return result;
}

void TppReport::FreeAutoSearchDialog() {
  // The member is cleared before the release, so a second call finds null and does nothing.
  if (TppCustomAutoSearchDialog* dialog = std::exchange(FAutoSearchDialog, nullptr)) dialog->Release();
}

void TppReport::AutoSearchDialogClose(TObject*) { DoOnAutoSearchDialogClose(); }

void TppReport::PageRequest(TObject*, TppPageRequest* aPageRequest) {
  // The handler sees the request before the engine does and can still change it.
  DoOnPageRequest(aPageRequest);
  TppCustomEngine* engine = Engine();
  // Only the first request of a job sets up the outline; later pages add to the same one.
  if (!engine->HasState(ppesStarted)) PrepareOutline();
  // Printing stays True for the whole request, which keeps Reset from dropping the outline and
  // SetCachePages from changing the mode midway. It is cleared on both the normal and the failing
  // path.
  SetPrinting(true);
  try {
    IppPage* page = engine->GetPage();
    // A page laid out for other paper cannot be served from the cache.
    const bool samePaper = page->GetPrinterSetup()->HasSamePaper(*GetPrinterSetup());
    // The comparison above has to be made first, because this assignment gives the page the
    // report's own setup and the two would then always match.
    page->SetPrinterSetup(GetPrinterSetup());
    page->SetReport(this);
    // Both stores are emptied: the publisher's finished pages and the engine's progress.
    if (!samePaper) {
      PublisherIntf()->ClearCache();
      engine->Reset();
    }
    try {
      engine->ProcessPageRequest(aPageRequest);
    } catch (...) {
      // A request that failed halfway leaves the engine in the middle of a page, so the next
      // request has to begin from the start.
      engine->Reset();
      throw;
    }
  } catch (...) {
    SetPrinting(false);
    throw;
  }
  SetPrinting(false);
  if (engine->DonePrinting() && engine->AbsolutePageCount() == 0 &&
      NoDataBehaviors().Contains(TppNoDataBehaviorType::ndBlankPage))
    Cancel();
}

// Outline.

void TppReport::PrepareOutline() {
  // The outline object is created once and kept until Reset drops it, but it is initialized again
  // on each call. Creation may yield nothing, and the report then runs without an outline.
  if (!FOutline) FOutline = ppCreateOutline(TppOutlineCreateNodeEvent(this, &TppReport::OutlineNodeCreate));
  if (!FOutline) return;
  FOutline->SetReport(this);
  FOutline->Initialize();
}

void TppReport::OutlineNodeCreate(TObject* aNodeCreator, TppOutlineNode* aNode, TObject* aNodeObject, bool& aAccept) {
  // Listeners are asked first and the report's own handler last, so the handler has the final say
  // on aAccept.
  SendEventNotifyWith(TppEventID::evOnOutlineNodeCreate, aNodeCreator, aNodeObject, aAccept);
  if (OnOutlineNodeCreate) OnOutlineNodeCreate(this, aNodeCreator, aNode, aAccept);
}

void TppReport::AddOutlineDrawCommand() {
  if (FOutline && FOutlineSettings->GetEnabled()) FOutline->AddDrawCommandToPage();
}

void TppReport::Reset() {
  TppBandedReport::Reset();
  // During printing the outline is kept, as it holds the nodes of the pages made so far.
  if (!Printing()) FOutline.reset();
}

void TppReport::SendPage(TObject*) { PublisherIntf()->ReceivePage(*Engine()->GetPage()); }

void TppReport::PrintJob() {
  TppCustomEngine* engine = Engine();
  // Only a job that has not begun is prepared: the publisher learns the cache mode, then this
  // engine and those of the child reports are reset. If the engine has started, the job carries on
  // from where it is.
  if (!engine->HasState(ppesStarted)) {
    PublisherIntf()->SetCachePages(FCachePages);
    engine->Reset();
    for (TppCustomReport* child : GetChildReports(true))
      if (child->Engine()) child->Engine()->Reset();
  }
  TppBandedReport::PrintJob();
}

void TppReport::DetachDataPipelines() {
  // Nothing is detached in mid-print, when the engines still need their data.
  if (Printing()) return;
  if (Engine()) Engine()->DetachDataPipelines();
  for (TppCustomReport* child : GetChildReports(true))
    if (child->Engine()) child->Engine()->DetachDataPipelines();
}

void TppReport::Cancel() {
  TppBandedReport::Cancel();
  // The comparison with this object prevents endless recursion. The child's Cancel climbs through
  // its parents but stops below a TppReport: with a main report, A inside it and B inside A,
  // cancelling the main report while B is active also stops A, and A does not call back.
  if (FActiveChildReport && FActiveChildReport != this) FActiveChildReport->Cancel();
  Engine()->SetStop(true);
}


// Handler firers.

void TppReport::DoBeforeAutoSearchDialogCreate() {
  // This firer and those below call the published handler first and then tell the event listeners.
  if (BeforeAutoSearchDialogCreate) BeforeAutoSearchDialogCreate(this);
  SendEventNotify(this, TppEventID::evBeforeAutoSearchDialogCreate, nullptr);
}

void TppReport::DoAfterAutoSearchDialogCreate() {
  if (AfterAutoSearchDialogCreate) AfterAutoSearchDialogCreate(this);
  SendEventNotify(this, TppEventID::evAfterAutoSearchDialogCreate, nullptr);
}

void TppReport::DoOnAutoSearchDialogClose() {
  if (OnAutoSearchDialogClose) OnAutoSearchDialogClose(this);
  SendEventNotify(this, TppEventID::evOnAutoSearchDialogClose, nullptr);
}

void TppReport::DoOnGetAutoSearchValues() {
  if (OnGetAutoSearchValues) OnGetAutoSearchValues(this);
  SendEventNotify(this, TppEventID::evOnGetAutoSearchValues, nullptr);
}

void TppReport::DoBeforeOpenDataPipelines() {
  if (BeforeOpenDataPipelines) BeforeOpenDataPipelines(this);
  SendEventNotify(this, TppEventID::evBeforeOpenDataPipelines, nullptr);
}

void TppReport::DoAfterOpenDataPipelines() {
  if (AfterOpenDataPipelines) AfterOpenDataPipelines(this);
  SendEventNotify(this, TppEventID::evAfterOpenDataPipelines, nullptr);
}

void TppReport::EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) {
  TppBandedReport::EventNotify(aSender, aEventID, aParams);
  switch (aEventID) {
    case TppEventID::evOnGetAutoSearchValues: DoOnGetAutoSearchValues(); break;
    case TppEventID::evBeforeAutoSearchDialogCreate: DoBeforeAutoSearchDialogCreate(); break;
    case TppEventID::evBeforeOpenDataPipelines:
      // The same event can arrive from other senders; only this report's own engine counts here,
      // while the search events above are passed on whoever sent them.
      if (aSender == Engine()) DoBeforeOpenDataPipelines();
      break;
    case TppEventID::evAfterOpenDataPipelines:
      if (aSender == Engine()) DoAfterOpenDataPipelines();
      break;
    default: break;
  }
}

// Engine hooks.

void TppReport::EngineResetCache(TObject*) { FCacheManager->Reset(); }
// Goes back to the state saved for the page before the current one: at absolute page 5 it asks for
// 4, the number EngineSaveCache passed when page 4 was current.
void TppReport::EngineRestoreCache(TObject*) { FCacheManager->RestorePage(Engine()->AbsolutePageNo() - 1); }
void TppReport::EngineSaveCache(TObject*) { FCacheManager->SavePage(Engine()->AbsolutePageNo()); }
void TppReport::EngineCachedPageCount(TObject*, int& aCount) { aCount = FCacheManager->CachePageCount(); }

// Search fields.

// Owned where the report's other objects are, so that its name is unique
// among them.
TppAutoSearchField* TppReport::NewAutoSearchField() {
  // The new field has a name and an owner but no parent, so it is not among the search fields
  // until the caller sets one.
  auto* field = new TppAutoSearchField(nullptr);
  std::string name;
  GetUniqueChildName(field, name);
  field->SetName(name);
  (Owner() ? Owner() : this)->InsertComponent(field);
  return field;
}

TppAutoSearchField* TppReport::CreateAutoSearchCriteria(const std::string& aDataPipelineName,
                                                        const std::string& aFieldName,
                                                        TppSearchOperatorType aOperator,
                                                        const std::string& aExpression, bool aMandatory) {
  TppAutoSearchField* field = NewAutoSearchField();
  field->SetDataPipelineName(aDataPipelineName);
  field->SetFieldName(aFieldName);
  field->SetSearchOperator(aOperator);
  field->SetSearchExpression(aExpression);
  field->SetMandatory(aMandatory);
  // Set last, because joining the report files the field and resets the report, which should then
  // see all its values.
  field->SetParent(this);
  // Sent only for fields made by this method; CreateAutoSearchField announces nothing.
  SendEventNotify(field, TppEventID::evAutoSearchFieldCreated, nullptr);
  return field;
}

TppAutoSearchField* TppReport::CreateAutoSearchField(const std::string& aTableName, const std::string& aFieldName,
                                                     const std::string& aFieldAlias, TppDataType aDataType,
                                                     TppSearchOperatorType aOperator,
                                                     const std::string& aExpression, bool aMandatory) {
  // Here the field is described by table, alias and data type instead of by data pipeline. As
  // above, the parent is set after all the values.
  TppAutoSearchField* field = NewAutoSearchField();
  field->SetTableName(aTableName);
  field->SetFieldName(aFieldName);
  field->SetFieldAlias(aFieldAlias);
  field->SetDataType(aDataType);
  field->SetSearchOperator(aOperator);
  field->SetSearchExpression(aExpression);
  field->SetMandatory(aMandatory);
  field->SetParent(this);
  return field;
}

TppAutoSearchField* TppReport::AutoSearchCriteriaByName(const std::string& aDataPipelineName,
                                                        const std::string& aFieldName) const {
  // Both names must match, without regard to case. If several fields fit, the first in the list
  // wins.
  for (TppAutoSearchField* field : FAutoSearchFields)
    if (SameText(field->DataPipelineName(), aDataPipelineName) && SameText(field->FieldName(), aFieldName))
      return field;
  return nullptr;
}

std::string TppReport::GetAutoSearchDescriptionAsString() {
  std::string result;
  // Fields without a search expression are included here, unlike in GetAutoSearchDescriptionLines.
  // The descriptions are joined by single spaces, with none before the first.
  for (size_t i = 0; i < FAutoSearchFields.size(); ++i) {
    TppAutoSearchField* field = FAutoSearchFields[i];
    field->SetFirstInDescription(i == 0);
    if (i > 0) result += ' ';
    result += field->GetDescription();
  }
  return result;
}

void TppReport::GetAutoSearchDescriptionLines(TStrings& aLines) {
  aLines.Clear();
  for (TppAutoSearchField* field : FAutoSearchFields) {
    // Goes by the lines written so far and not by the field's index: if the first field has no
    // expression and is skipped, the second is still described as the first.
    field->SetFirstInDescription(aLines.Count() == 0);
    if (!field->SearchExpression().empty()) aLines.Add(field->GetDescription());
  }
}

// The loop relies on each deleted field taking itself out of the list, through RemoveChild or
// Notify. Deleting the last one first means that no other entries have to move.
void TppReport::FreeAutoSearchFields() {
  while (!FAutoSearchFields.empty()) delete FAutoSearchFields.back();
}

// Children.

void TppReport::FileAutoSearchField(TppAutoSearchField* aField) {
  // A new criterion changes which data the report shows, so existing pages are dropped at the end.
  // The reference is the counterpart of the one removed in RemoveChild.
  FAutoSearchFields.push_back(aField);
  AddReference(aField);
  Reset();
}

void TppReport::AddChild(TppRelative* aChild) {
  if (auto* field = dynamic_cast<TppAutoSearchField*>(aChild)) {
    FileAutoSearchField(field);
  } else if (auto* parameters = dynamic_cast<TppParameterList*>(aChild)) {
    // Filing the present list again must do nothing, since the code below would otherwise delete
    // the very list being added.
    if (FParameters == parameters) return;
    // The member already points to the new list when the old one is deleted, so the old one no
    // longer matches it on its way out and cannot clear it.
    TppParameterList* old = std::exchange(FParameters, parameters);
    if (old) {
      RemoveReference(old);
      delete old;
    }
    AddReference(parameters);
  } else {
    TppBandedReport::AddChild(aChild);
  }
}

int TppReport::IndexOfChild(const TppRelative* aChild) const {
  // Each kind of child is numbered by itself: the first search field and the parameter list both
  // give 0, and so can a child of the base class. An index alone therefore does not tell which
  // child is meant.
  auto it = std::find(FAutoSearchFields.begin(), FAutoSearchFields.end(), aChild);
  if (it != FAutoSearchFields.end()) return static_cast<int>(it - FAutoSearchFields.begin());
  if (aChild && aChild == FParameters) return 0;
  return TppBandedReport::IndexOfChild(aChild);
}

int TppReport::RemoveChild(TppRelative* aChild) {
  auto it = std::find(FAutoSearchFields.begin(), FAutoSearchFields.end(), aChild);
  if (it != FAutoSearchFields.end()) {
    // Taken before the erase, which makes the iterator invalid. The result is the same number that
    // IndexOfChild gave.
    const int index = static_cast<int>(it - FAutoSearchFields.begin());
    FAutoSearchFields.erase(it);
    RemoveReference(aChild);
    Reset();
    return index;
  }
  if (aChild && aChild == FParameters) {
    RemoveReference(FParameters);
    // The list is only let go, not freed; whoever removed it decides what happens to it.
    FParameters = nullptr;
    return 0;
  }
  return TppBandedReport::RemoveChild(aChild);
}

void TppReport::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppBandedReport::Notify(aSender, aOperation);
  if (aOperation != TppOperationType::opDestroyed) return;
  // Covers an object that is destroyed without having passed through RemoveChild. Only addresses
  // are compared, because the sender is already being taken apart.
  auto it = std::find(FAutoSearchFields.begin(), FAutoSearchFields.end(), aSender);
  if (it != FAutoSearchFields.end()) FAutoSearchFields.erase(it);
  if (aSender && aSender == FParameters) FParameters = nullptr;
}

void TppReport::GetChildren(const TGetChildProc& aProc, TComponent* aRoot) {
  TppBandedReport::GetChildren(aProc, aRoot);
  // The base child list does not hold the parameters, so they are handed over separately. The
  // member is read directly because GetParameters would create an empty list just by streaming the
  // report.
  if (FParameters) aProc(FParameters);
}

TppParameterList* TppReport::GetParameters() {
  // Created on first use. SetParent leads to AddChild, which is what stores the list in
  // FParameters, so the member is returned and not the local variable.
  if (!FParameters) {
    auto* parameters = new TppParameterList(Owner());
    std::string name;
    GetUniqueChildName(parameters, name);
    parameters->SetName(name);
    parameters->SetParent(this);
  }
  return FParameters;
}

void TppReport::SetParameters(TppParameterList* aValue) { GetParameters()->Assign(aValue); }

// Settings.

void TppReport::SetCachePages(bool aValue) {
  // A change during printing is ignored without an error. Otherwise the pages are dropped, and
  // PrintJob gives the new mode to the publisher when the next job begins.
  if (Printing() || aValue == FCachePages) return;
  FCachePages = aValue;
  SetModified(true);
  Reset();
}

void TppReport::SetOutlineSettings(TppOutlineReportSettings* aValue) { FOutlineSettings->Assign(aValue); }

// Report services.

TppCustomReport* TppReport::GetMainReport() const {
  // Climbs from parent to parent; a report without one is its own main report.
  if (ParentReport()) return ParentReport()->GetMainReport();
  return const_cast<TppReport*>(this);
}

std::string TppReport::GetDescription() const {
  // For a pipeline with the user name Orders the result is "Main: Orders"; without a pipeline the
  // message takes the place of the name.
  const std::string pipeline = DataPipeline() ? DataPipeline()->GetUserName() : ppLoadStr(kNoDataPipelineString);
  return ppLoadStr(kMainString) + ": " + pipeline;
}

std::string TppReport::GetDeviceStatus() const { return PublisherIntf()->GetStatus(); }

void TppReport::NotifyDevices(const std::string& aText) {
  PublisherIntf()->SetStatus(aText);
}

void TppReport::TruncatePages(int aPageCount) {
  // Cache and engine are cut to the same count, so that neither refers to pages the other has
  // dropped.
  FCacheManager->TruncatePages(aPageCount);
  if (Engine()) Engine()->SetPageCount(aPageCount);
}

void TppReport::StartOfReport() {
  TppBandedReport::StartOfReport();
  TppDataPipeline* pipeline = DataPipeline();
  if (pipeline && pipeline->GetActive()) {
    // Cleared before moving to the first record, so that nothing remains from an earlier pass. A
    // pipeline that is not active is left alone.
    pipeline->RecordState = {};
    pipeline->First();
  }
}

void TppReport::Transfer(TPersistent* aSource) {
  TppBandedReport::Transfer(aSource);
  auto* source = dynamic_cast<TppReport*>(aSource);
  if (!source) return;
  // The cached pages belong to the layout that the base class has just replaced.
  FCacheManager->Reset();
  FCachePages = source->FCachePages;
  SetShowAutoSearchDialog(source->GetShowAutoSearchDialog());
  FLegacyDataSourceName = source->FLegacyDataSourceName;
  FOutlineSettings->Assign(source->FOutlineSettings.get());
  if (TppParameterList* parameters = source->FParameters) {
    // The list is moved, not copied: it leaves the source, and AddChild frees the one this report
    // had. Its owner is changed as well, since the source's owner would otherwise free it along
    // with its other components.
    parameters->SetParent(this);
    if (parameters->Owner() != Owner()) parameters->ChangeOwner(Owner());
  }
}

void TppReport::SetLanguage(TppLanguageType aValue) {
  const TppLanguageType old = GetLanguage();
  TppBandedReport::SetLanguage(aValue);
  // Compares what the base class actually stored, not the value passed in. While reading, the call
  // is left to Loaded, which makes it once at the end.
  if (!IsReadingOrLoading() && GetLanguage() != old) LanguageChanged();
}

void TppReport::Loaded() {
  TppBandedReport::Loaded();
  LanguageChanged();
}

// Old templates.

void TppReport::Convert(int32_t aVersionNo) {
  TppBandedReport::Convert(aVersionNo);
  // Templates before 1270 carry the orientation as a property of the report, kept by
  // DefineProperties until now. Any text other than poLandscape, or none, gives portrait. A
  // template of version 1000 passes through both steps here, one of version 6000 only through the
  // second.
  if (aVersionNo < 1270)
    GetPrinterSetup()->SetOrientation(SameText(FLegacyOrientation, "poLandscape") ? TPrinterOrientation::poLandscape
                                                                                   : TPrinterOrientation::poPortrait);
  if (aVersionNo < 6100) FOutlineSettings->SetEnabled(false);
}

void TppReport::DefineProperties(TFiler& aFiler) {
  TppBandedReport::DefineProperties(aFiler);
  // Reads a value and drops it. It still has to be read, or the reader would not stand at the next
  // property. The entries below have no writer, so old templates load but these names are not
  // saved again.
  auto ignore = [](auto read) { return [read](TReader& r) { (void)(r.*read)(); }; };
  aFiler.DefineProperty("AllowPrintCancel", ignore(&TReader::ReadBoolean), nullptr, false);
  aFiler.DefineProperty("DataSource", [this](TReader& r) { FLegacyDataSourceName = r.ReadIdent(); }, nullptr, false);
  aFiler.DefineProperty("Orientation", [this](TReader& r) { FLegacyOrientation = r.ReadIdent(); }, nullptr, false);
  aFiler.DefineProperty("NoDataPages", [this](TReader& r) { SetPageLimit(r.ReadInteger()); }, nullptr, false);
  aFiler.DefineProperty("PreviewPages", ignore(&TReader::ReadInteger), nullptr, false);
  aFiler.DefineProperty(
      "RowSpacing", [this](TReader& r) { FLegacyRowSpacing = static_cast<double>(r.ReadFloat()); }, nullptr, false);
  aFiler.DefineProperty("SuppressFormFeed", ignore(&TReader::ReadBoolean), nullptr, false);
  aFiler.DefineProperty("Viewer", ignore(&TReader::ReadIdent), nullptr, false);
  aFiler.DefineProperty("OnAutoSearchDialogCreate", [this](TReader& r) { ReadAutoSearchDialogCreate(r); }, nullptr,
                        false);
}

// The root's published method of that name, else the one the reader's hook supplies.
void TppReport::ReadAutoSearchDialogCreate(TReader& aReader) {
  const std::string name = aReader.ReadIdent();
  TMethod method = ppMethodForName(aReader.Root(), name);
  // The hook is asked only when the root has no such method. The error flag starts as True, so a
  // hook that leaves it untouched counts as not having found one, and the event stays unassigned.
  if (!method.Assigned() && aReader.OnFindMethod) {
    bool error = true;
    aReader.OnFindMethod(aReader, name, method, error);
    if (error) method = TMethod();
  }
  BeforeAutoSearchDialogCreate = TNotifyEvent::FromMethod(method);
}

IMPLEMENT_CLASSINFO(TppBandedReport, (TClassInfo::Define<TppBandedReport, TppCustomReport>("TppBandedReport")))

IMPLEMENT_CLASSINFO(TppReport,
                    (TClassInfo::Define<TppReport, TppBandedReport>("TppReport")
                         .Property("AllowPrintToArchive", &TppProducer::GetAllowPrintToArchive,
                                   &TppProducer::SetAllowPrintToArchive)
                         .Default(false)
                         .Property("AllowPrintToFile", &TppProducer::GetAllowPrintToFile,
                                   &TppProducer::SetAllowPrintToFile)
                         .Default(false)
                         .Property("ArchiveFileName", &TppProducer::GetArchiveFileName,
                                   &TppProducer::SetArchiveFileName)
                         .Property("BackgroundPrintSettings", &TppProducer::GetBackgroundPrintSettings,
                                   &TppProducer::SetBackgroundPrintSettings)
                         .Property("DeviceType", &TppProducer::GetDeviceType, &TppProducer::SetDeviceType)
                         .Property("EmailSettings", &TppProducer::GetEmailSettings, &TppProducer::SetEmailSettings)
                         .Property("Icon", &TppProducer::GetIcon, &TppProducer::SetIcon)
                         .Property("Language", &TppProducer::GetLanguage, &TppProducer::SetLanguage)
                         .Default(TppLanguageType::lgDefault)
                         .Property("ModalCancelDialog", &TppProducer::GetModalCancelDialog,
                                   &TppProducer::SetModalCancelDialog)
                         .Default(true)
                         .Property("ModalPreview", &TppProducer::GetModalPreview, &TppProducer::SetModalPreview)
                         .Default(true)
                         .Property("PDFSettings", &TppProducer::GetPDFSettings, &TppProducer::SetPDFSettings)
                         .Property("PreviewFormSettings", &TppProducer::GetPreviewFormSettings,
                                   &TppProducer::SetPreviewFormSettings)
                         .Property("SavePrinterSetup", &TppProducer::GetSavePrinterSetup,
                                   &TppProducer::SetSavePrinterSetup)
                         .Default(false)
                         .Property("ShowCancelDialog", &TppProducer::GetShowCancelDialog,
                                   &TppProducer::SetShowCancelDialog)
                         .Default(true)
                         .Property("ShowPrintDialog", &TppProducer::GetShowPrintDialog,
                                   &TppProducer::SetShowPrintDialog)
                         .Default(true)
                         .Property("TextFileName", &TppProducer::GetTextFileName, &TppProducer::SetTextFileName)
                         .Property("TextFileType", &TppProducer::GetTextFileType, &TppProducer::SetTextFileType)
                         .Default(TppFileType::ftComma)
                         .Property("TextSearchSettings", &TppProducer::GetTextSearchSettings,
                                   &TppProducer::SetTextSearchSettings)
                         .Event("AfterPrint", &TppProducer::AfterPrint)
                         .Event("BeforePrint", &TppProducer::BeforePrint)
                         .Event("OnCancel", &TppProducer::OnCancel)
                         .Event("OnCancelDialogCreate", &TppProducer::OnCancelDialogCreate)
                         .Event("OnCancelDialogClose", &TppProducer::OnCancelDialogClose)
                         .Event("OnPageRequest", &TppProducer::OnPageRequest)
                         .Event("OnAssignPreviewFormSettings", &TppProducer::OnAssignPreviewFormSettings)
                         .Event("OnPreviewFormCreate", &TppProducer::OnPreviewFormCreate)
                         .Event("OnPreviewFormClose", &TppProducer::OnPreviewFormClose)
                         .Event("OnPrintDialogCreate", &TppProducer::OnPrintDialogCreate)
                         .Event("OnPrintDialogClose", &TppProducer::OnPrintDialogClose)
                         .Event("AfterAutoSearchDialogCreate", &TppReport::AfterAutoSearchDialogCreate)
                         .Event("BeforeAutoSearchDialogCreate", &TppReport::BeforeAutoSearchDialogCreate)
                         .Event("AfterOpenDataPipelines", &TppReport::AfterOpenDataPipelines)
                         .Event("BeforeOpenDataPipelines", &TppReport::BeforeOpenDataPipelines)
                         .Property("CachePages", &TppReport::GetCachePages, &TppReport::SetCachePages)
                         .Default(false)
                         .Event("OnAutoSearchDialogClose", &TppReport::OnAutoSearchDialogClose)
                         .Event("OnGetAutoSearchValues", &TppReport::OnGetAutoSearchValues)
                         .Event("OnInitializeParameters", &TppReport::OnInitializeParameters)
                         .Event("OnOutlineNodeCreate", &TppReport::OnOutlineNodeCreate)
                         .Property("OutlineSettings", &TppReport::GetOutlineSettings, &TppReport::SetOutlineSettings)
                         .Property("ShowAutoSearchDialog", &TppProducer::GetShowAutoSearchDialog,
                                   &TppProducer::SetShowAutoSearchDialog)
                         .Default(false)))


// Child report.

TppChildReport::~TppChildReport() {
  // The holding component is told only if it still points here; it may have been given another
  // child report in the meantime.
  if (TppComponent* sub = ppAsSubReport(Parent()); sub && sub->GetChildReport() == this) sub->SetChildReport(nullptr);
}

void TppChildReport::SetParent(TppRelative* aParent) {
  // Read before the base class changes the parent, as the old holder could not be found
  // afterwards. It is then cleared only if the parent really changed and it still points to this
  // report, after which the new holder is linked.
  TppComponent* old = ppAsSubReport(Parent());
  TppBandedReport::SetParent(aParent);
  if (old && old != aParent && old->GetChildReport() == this) old->SetChildReport(nullptr);
  if (TppComponent* sub = ppAsSubReport(aParent)) sub->SetChildReport(this);
}

std::string TppChildReport::GetDescription() const {
  TppComponent* sub = ppAsSubReport(Parent());
  return sub ? sub->GetCaption() : std::string();
}

void TppChildReport::GenerateUserName(const TppCommunicator* aObject, std::string& aName) const {
  // Names for sub-report components come from the main report, so they are counted across the
  // whole report and not for each child separately. The comparison with this object keeps the call
  // from returning here.
  TppCustomReport* main = GetMainReport();
  if (main && main != this && ppIsSubReport(aObject)) {
    main->GenerateUserName(aObject, aName);
    return;
  }
  TppBandedReport::GenerateUserName(aObject, aName);
}

void TppChildReport::PrinterSetupChanged() {
  TppBandedReport::PrinterSetupChanged();
  CheckParentPrinterSetup();
}

void TppChildReport::Transfer(TPersistent* aSource) {
  TppBandedReport::Transfer(aSource);
  // A transferred layout no longer counts as a template of its own, so SetModified passes later
  // changes up to the parent again.
  SaveAsTemplate = false;
  if (dynamic_cast<TppChildReport*>(aSource)) CheckParentPrinterSetup();
}

void TppChildReport::CheckParentPrinterSetup() {
  TppComponent* sub = ppAsSubReport(Parent());
  // Matters only while the holding component follows the parent's printer setup. Once the two
  // setups differ, that option is switched off, which leaves the child's own setup as it is.
  if (!ParentReport() || !sub || !sub->GetParentPrinterSetup()) return;
  if (!GetPrinterSetup()->IsEqual(*ParentReport()->GetPrinterSetup())) sub->SetParentPrinterSetup(false);
}

TppCustomReport* TppChildReport::GetMainReport() const {
  // Unlike TppReport, a child without a parent report has no main report and gives null, so the
  // callers here test for it.
  return ParentReport() ? ParentReport()->GetMainReport() : nullptr;
}

std::string TppChildReport::GetDeviceStatus() const {
  auto* main = dynamic_cast<TppReport*>(GetMainReport());
  return main ? main->GetDeviceStatus() : std::string();
}

void TppChildReport::NotifyDevices(const std::string& aText) {
  if (auto* main = dynamic_cast<TppReport*>(GetMainReport())) main->NotifyDevices(aText);
}

void TppChildReport::Reset() {
  // The work is left entirely to the main report, since the child's output is part of its pages.
  // Without a main report nothing happens.
  if (TppCustomReport* main = GetMainReport()) main->Reset();
}

void TppChildReport::Cancel() {
  TppBandedReport::Cancel();
  if (Engine()) Engine()->SetStop(true);
  // Climbs through enclosing child reports but not into a TppReport, whose own Cancel calls down
  // to the active child.
  if (ParentReport() && !ParentReport()->InheritsFrom(TppReport::ClassInfo())) ParentReport()->Cancel();
}

void TppChildReport::AddEngineState(uint16_t aBits) {
  TppBandedReport::AddEngineState(aBits);
  // Engine states are passed upward, level by level: for B inside A inside the main report, a
  // state added to B is also added to A and to the main report. RemoveEngineState takes the same
  // path.
  if (ParentReport()) ParentReport()->AddEngineState(aBits);
}

void TppChildReport::RemoveEngineState(uint16_t aBits) {
  TppBandedReport::RemoveEngineState(aBits);
  if (ParentReport()) ParentReport()->RemoveEngineState(aBits);
}

void TppChildReport::SetModified(bool aValue) {
  TppBandedReport::SetModified(aValue);
  // A child saved as its own template keeps its changes to itself; otherwise they are part of the
  // parent, which takes over the flag, False as well as True.
  if (!SaveAsTemplate && ParentReport()) ParentReport()->SetModified(aValue);
}

IMPLEMENT_CLASSINFO(TppChildReport, (TClassInfo::Define<TppChildReport, TppBandedReport>("TppChildReport")))

namespace {


}  // namespace
