/*
 * Gives the report's settings objects their copying, their setter rules and their published
 * property tables. Assign checks the class of the source and passes it to the class's own
 * AssignSettings, which copies the values without going through the setters, so neither their
 * rules nor their notifications apply to a copy. The setters keep pairs of flags consistent, and
 * some relax or hold back while a template is being read, when one flag arrives before the other.
 * The property tables at the end name what a template can carry; a field that is copied here but
 * not listed there lives in memory only.
 */
#include "report/model/ppSettings.h"

#include <algorithm>
#include <array>

#include "report/model/ppResourceManager.h"

namespace {

constexpr int kFindTextString = 1069;  // "<FindText>"

// Indexed by the value of TppNodeCreatorKind, so a new kind needs a larger array. Both slots start
// as null, which is what ppNodeCreatorClass returns until something is registered.
std::array<const TClassInfo*, 2> NodeCreatorClasses{};

}  // namespace

// Keeps the address of aClass, not a copy, so the class info must live as long as lookups are
// made. A second registration for the same kind replaces the first.
void ppRegisterNodeCreatorClass(TppNodeCreatorKind aKind, const TClassInfo& aClass) {
  NodeCreatorClasses[static_cast<size_t>(aKind)] = &aClass;
}

const TClassInfo* ppNodeCreatorClass(TppNodeCreatorKind aKind) {
  return NodeCreatorClasses[static_cast<size_t>(aKind)];
}

// Settings.

void TppSettings::Assign(const TPersistent* aSource) {
  // The class infos are compared by address, so an ancestor or descendant of this class does not
  // match. That exact match is what makes the static_cast in each AssignSettings override valid. A
  // null source or one of another class goes on to TPersistent::Assign.
  if (aSource && &aSource->ClassType() == &ClassType()) {
    AssignSettings(static_cast<const TppSettings&>(*aSource));
    return;
  }
  TPersistent::Assign(aSource);
}

// Either state is enough, and settings without an owner are never streaming. Setters ask this to
// accept a value whose companion property has not been read yet.
bool TppSettings::OwnerStreaming() const {
  return FOwner && (FOwner->InState(TComponentStateItem::csReading) || FOwner->InState(TComponentStateItem::csLoading));
}

// PDF.

void TppPDFSettings::AssignSettings(const TppSettings& aSource) {
  const auto& s = static_cast<const TppPDFSettings&>(aSource);
  Author = s.Author;
  CompressionLevel = s.CompressionLevel;
  Keywords = s.Keywords;
  OpenPDFFile = s.OpenPDFFile;
  ScaleImages = s.ScaleImages;
  Subject = s.Subject;
  Title = s.Title;
  // Absent from the property table, so an assignment carries it over but a template does not.
  ShareImagesByName = s.ShareImagesByName;
}

// E-mail.

TppEmailSettings::TppEmailSettings(TComponent* aOwner) : TppSettings(aOwner) {}

void TppEmailSettings::Clear() {
  ReportFormat = "PDF";
  // The lists are emptied in place, so pointers obtained earlier from Body() or Recipients() stay
  // valid across a Clear.
  for (TStringList* list : {FBlindCarbonCopy.get(), FBody.get(), FCarbonCopy.get(), FRecipients.get(), FAttachments.get()})
    list->Clear();
  Enabled = false;
  FileName.clear();
  FromAddress.clear();
  FromName.clear();
  HostAddress.clear();
  Password.clear();
  PreviewInEmailClient = false;
  ReplyTo.clear();
  Subject.clear();
  UserName.clear();
  ShowEmailDialog = false;
  ShowCancelDialog = false;
  SenderOption = true;
}

void TppEmailSettings::AssignSettings(const TppSettings& aSource) {
  const auto& s = static_cast<const TppEmailSettings&>(aSource);
  ReportFormat = s.ReportFormat;
  // Contents are copied from list to list; each object keeps the TStringList instances it was
  // built with.
  FBlindCarbonCopy->Assign(s.FBlindCarbonCopy.get());
  FBody->Assign(s.FBody.get());
  FCarbonCopy->Assign(s.FCarbonCopy.get());
  FRecipients->Assign(s.FRecipients.get());
  // Attachments are not published either, so this copy takes them along while a template leaves
  // them out.
  FAttachments->Assign(s.FAttachments.get());
  Enabled = s.Enabled;
  PreviewInEmailClient = s.PreviewInEmailClient;
  ShowEmailDialog = s.ShowEmailDialog;
  FileName = s.FileName;
  FromAddress = s.FromAddress;
  FromName = s.FromName;
  HostAddress = s.HostAddress;
  Password = s.Password;
  ReplyTo = s.ReplyTo;
  ShowCancelDialog = s.ShowCancelDialog;
  Subject = s.Subject;
  UserName = s.UserName;
  SenderOption = s.SenderOption;
}

// Preview form.

void TppPreviewFormSettings::Changed() {
  if (OnChange) OnChange(this);
}

// There is no test for an unchanged value, so setting the same state again still calls OnChange.
void TppPreviewFormSettings::SetWindowState(TWindowState aValue) {
  FWindowState = aValue;
  Changed();
}

void TppPreviewFormSettings::SetZoomPercentage(int32_t aValue) {
  // Out-of-range values are pulled to the nearest end: 300 becomes 250 and 10 becomes 25.
  FZoomPercentage = std::clamp(aValue, 25, 250);
  // The percentage is stored first because SetZoomSetting already calls Changed, and the handler
  // must see both new values then. OnChange therefore runs twice for one call, and a handler has
  // to tolerate that.
  SetZoomSetting(TppZoomSettingType::zsPercentage);
  Changed();
}

void TppPreviewFormSettings::SetZoomSetting(TppZoomSettingType aValue) {
  FZoomSetting = aValue;
  Changed();
}

// The percentage needs no clamping here, since the source could only get it from its default, its
// own setter or another copy. A caller that wants the preview to follow has to refresh it itself.
void TppPreviewFormSettings::CopyValues(const TppPreviewFormSettings& aSource) {
  FWindowState = aSource.FWindowState;
  FZoomPercentage = aSource.FZoomPercentage;
  FZoomSetting = aSource.FZoomSetting;
}

// Because it goes through CopyValues, Assign raises no OnChange, and the target keeps its own
// handler.
void TppPreviewFormSettings::AssignSettings(const TppSettings& aSource) {
  CopyValues(static_cast<const TppPreviewFormSettings&>(aSource));
}

// Text search.

TppTextSearchSettings::TppTextSearchSettings(TComponent* aOwner)
    : TppSettings(aOwner), DefaultString(ppLoadStr(kFindTextString)), FWalkieTalkie(new TppCommunicator(nullptr)) {
  // The listener is held by raw pointer because it may be destroyed from elsewhere; this hook is
  // how the settings learn of it.
  FWalkieTalkie->OnNotify = TppNotifyEvent(this, &TppTextSearchSettings::WalkieTalkieNotifyEvent);
}

TppTextSearchSettings::~TppTextSearchSettings() {
  if (FWalkieTalkie) {
    // Detached before the delete, so that nothing the listener reports while it goes can call back
    // into settings that are being destroyed.
    FWalkieTalkie->OnNotify = {};
    delete FWalkieTalkie;
  }
}

// The listener is the settings' own; should it go anyway, the settings forget
// it rather than free it twice.
void TppTextSearchSettings::WalkieTalkieNotifyEvent(TObject*, TppCommunicator* aCommunicator,
                                                    TppOperationType aOperation) {
  // Reports about other communicators and other operations are ignored. Afterwards WalkieTalkie()
  // returns null and the destructor skips its delete.
  if (aOperation == TppOperationType::opDestroyed && aCommunicator == FWalkieTalkie) FWalkieTalkie = nullptr;
}

// Asking for true while disabled stores false, and enabling later does not bring the request back.
void TppTextSearchSettings::SetVisible(bool aValue) { FVisible = FEnabled && aValue; }

void TppTextSearchSettings::SetShowSettingsDialog(bool aValue) {
  FShowSettingsDialog = aValue;
  // Written to the field because SetVisible would store false while FEnabled is off. Turning the
  // dialog setting off again leaves the search visible.
  if (aValue) FVisible = true;
}

// Replaces whatever DefaultString holds, including a text set by the application or read from a
// template.
void TppTextSearchSettings::LanguageChanged() { DefaultString = ppLoadStr(kFindTextString); }

void TppTextSearchSettings::AssignSettings(const TppSettings& aSource) {
  const auto& s = static_cast<const TppTextSearchSettings&>(aSource);
  CaseSensitive = s.CaseSensitive;
  DefaultString = s.DefaultString;
  FEnabled = s.FEnabled;
  SearchFromCurrentPage = s.SearchFromCurrentPage;
  ShowAll = s.ShowAll;
  // Copied as it stands: a source that is visible but disabled, as SetShowSettingsDialog can leave
  // it, would lose the flag if this went through SetVisible.
  FVisible = s.FVisible;
  WholeWord = s.WholeWord;
  // FWalkieTalkie is left out on purpose of ownership: each object deletes its own listener, and a
  // shared pointer would be deleted twice.
  FShowSettingsDialog = s.FShowSettingsDialog;
}

// Background printing.

void TppBackgroundPrintSettings::SetActive(bool aValue) { FActive = aValue && (FEnabled || OwnerStreaming()); }

// While a template is read, SetActive(true) is kept although FEnabled is still false by default.
// If Enabled then arrives as true the pair stands; if it arrives as false, Active is cleared here.
// Outside reading, FActive keeps its value.
void TppBackgroundPrintSettings::SetEnabled(bool aValue) {
  FEnabled = aValue;
  if (!aValue && OwnerStreaming()) FActive = false;
}

void TppBackgroundPrintSettings::AssignSettings(const TppSettings& aSource) {
  const auto& s = static_cast<const TppBackgroundPrintSettings&>(aSource);
  // Direct copies make the order irrelevant; SetActive would refuse true as long as the target's
  // FEnabled was still false.
  FActive = s.FActive;
  FEnabled = s.FEnabled;
}

// Outline.

TppOutlineSettings::TppOutlineSettings(TComponent* aOwner, IppOutlineParticipant* aParticipant)
    : TppSettings(aOwner), FParticipant(aParticipant) {}

// Looks at the participant's own streaming state rather than the owner's, since the two may
// differ. A participant that is not a TComponent has no such state and is told of every change.
void TppOutlineSettings::NotifyParticipant() {
  if (!FParticipant) return;
  if (const auto* component = dynamic_cast<const TComponent*>(FParticipant)) {
    if (component->InState(TComponentStateItem::csReading) || component->InState(TComponentStateItem::csLoading))
      return;
  }
  FParticipant->OutlineSettingsChanged();
}

void TppOutlineSettings::SetCreateNode(bool aValue) {
  FCreateNode = aValue;
  NotifyParticipant();
}

// Copies silently: the participant of the target is not told, so the caller must do so if the
// outline has to follow.
void TppOutlineSettings::AssignSettings(const TppSettings& aSource) {
  FCreateNode = static_cast<const TppOutlineSettings&>(aSource).FCreateNode;
}

void TppOutlineReportSettings::SetCreatePageNodes(bool aValue) {
  FCreatePageNodes = aValue;
  NotifyParticipant();
}

void TppOutlineReportSettings::SetEnabled(bool aValue) {
  FEnabled = aValue;
  // Cleared before the notification, so the participant never sees a visible but disabled outline.
  // Enabling again does not restore it: after off and on, Visible stays false until it is set.
  if (!aValue) FVisible = false;
  NotifyParticipant();
}

// Relies on Enabled being set first, which matches their order in the property table.
void TppOutlineReportSettings::SetVisible(bool aValue) {
  FVisible = FEnabled && aValue;
  NotifyParticipant();
}

void TppOutlineReportSettings::AssignSettings(const TppSettings& aSource) {
  // Without the base call, CreateNode would be missing from the copy.
  TppOutlineSettings::AssignSettings(aSource);
  const auto& s = static_cast<const TppOutlineReportSettings&>(aSource);
  FCreatePageNodes = s.FCreatePageNodes;
  FEnabled = s.FEnabled;
  FVisible = s.FVisible;
}

// The order of the entries matters to the setters. ZoomPercentage comes before ZoomSetting because
// its setter forces zsPercentage: a stored 150 with zsWholePage ends as zsWholePage only if the
// setting is read last. Enabled comes before Visible so that Visible is judged by the stored
// Enabled, and Active before Enabled is the case the background print setters allow for.
IMPLEMENT_CLASSINFO(TppSettings, (TClassInfo::Define<TppSettings, TPersistent>("TppSettings")))

IMPLEMENT_CLASSINFO(TppPDFSettings, (TClassInfo::Define<TppPDFSettings, TppSettings>("TppPDFSettings")
                                         .Property("Author", &TppPDFSettings::Author)
                                         .Property("CompressionLevel", &TppPDFSettings::CompressionLevel)
                                         .Property("Keywords", &TppPDFSettings::Keywords)
                                         .Property("OpenPDFFile", &TppPDFSettings::OpenPDFFile)
                                         .Property("ScaleImages", &TppPDFSettings::ScaleImages)
                                         .Property("Subject", &TppPDFSettings::Subject)
                                         .Property("Title", &TppPDFSettings::Title)))

IMPLEMENT_CLASSINFO(TppEmailSettings,
                    (TClassInfo::Define<TppEmailSettings, TppSettings>("TppEmailSettings")
                         .Property("ReportFormat", &TppEmailSettings::ReportFormat)
                         .Property("BlindCarbonCopy", &TppEmailSettings::BlindCarbonCopy,
                                   &TppEmailSettings::SetBlindCarbonCopy)
                         .Property("Body", &TppEmailSettings::Body, &TppEmailSettings::SetBody)
                         .Property("CarbonCopy", &TppEmailSettings::CarbonCopy, &TppEmailSettings::SetCarbonCopy)
                         .Property("Enabled", &TppEmailSettings::Enabled)
                         .Property("PreviewInEmailClient", &TppEmailSettings::PreviewInEmailClient)
                         .Property("ShowEmailDialog", &TppEmailSettings::ShowEmailDialog)
                         .Property("FileName", &TppEmailSettings::FileName)
                         .Property("FromAddress", &TppEmailSettings::FromAddress)
                         .Property("FromName", &TppEmailSettings::FromName)
                         .Property("HostAddress", &TppEmailSettings::HostAddress)
                         .Property("Password", &TppEmailSettings::Password)
                         .Stored(false)
                         .Property("Recipients", &TppEmailSettings::Recipients, &TppEmailSettings::SetRecipients)
                         .Property("ReplyTo", &TppEmailSettings::ReplyTo)
                         .Property("ShowCancelDialog", &TppEmailSettings::ShowCancelDialog)
                         .Property("Subject", &TppEmailSettings::Subject)
                         .Property("UserName", &TppEmailSettings::UserName)))

IMPLEMENT_CLASSINFO(TppPreviewFormSettings,
                    (TClassInfo::Define<TppPreviewFormSettings, TppSettings>("TppPreviewFormSettings")
                         .Property("WindowState", &TppPreviewFormSettings::GetWindowState,
                                   &TppPreviewFormSettings::SetWindowState)
                         .Property("ZoomPercentage", &TppPreviewFormSettings::GetZoomPercentage,
                                   &TppPreviewFormSettings::SetZoomPercentage)
                         .Property("ZoomSetting", &TppPreviewFormSettings::GetZoomSetting,
                                   &TppPreviewFormSettings::SetZoomSetting)))

IMPLEMENT_CLASSINFO(TppTextSearchSettings,
                    (TClassInfo::Define<TppTextSearchSettings, TppSettings>("TppTextSearchSettings")
                         .Property("CaseSensitive", &TppTextSearchSettings::CaseSensitive)
                         .Property("DefaultString", &TppTextSearchSettings::DefaultString)
                         .Property("Enabled", &TppTextSearchSettings::GetEnabled, &TppTextSearchSettings::SetEnabled)
                         .Property("SearchFromCurrentPage", &TppTextSearchSettings::SearchFromCurrentPage)
                         .Property("ShowAll", &TppTextSearchSettings::ShowAll)
                         .Property("Visible", &TppTextSearchSettings::GetVisible, &TppTextSearchSettings::SetVisible)
                         .Property("WholeWord", &TppTextSearchSettings::WholeWord)))

IMPLEMENT_CLASSINFO(TppBackgroundPrintSettings,
                    (TClassInfo::Define<TppBackgroundPrintSettings, TppSettings>("TppBackgroundPrintSettings")
                         .Property("Active", &TppBackgroundPrintSettings::GetActive,
                                   &TppBackgroundPrintSettings::SetActive)
                         .Property("Enabled", &TppBackgroundPrintSettings::GetEnabled,
                                   &TppBackgroundPrintSettings::SetEnabled)))

IMPLEMENT_CLASSINFO(TppOutlineSettings, (TClassInfo::Define<TppOutlineSettings, TppSettings>("TppOutlineSettings")
                                             .Property("CreateNode", &TppOutlineSettings::GetCreateNode,
                                                       &TppOutlineSettings::SetCreateNode)))

IMPLEMENT_CLASSINFO(TppOutlineReportSettings,
                    (TClassInfo::Define<TppOutlineReportSettings, TppOutlineSettings>("TppOutlineReportSettings")
                         .Property("CreatePageNodes", &TppOutlineReportSettings::GetCreatePageNodes,
                                   &TppOutlineReportSettings::SetCreatePageNodes)
                         .Property("Enabled", &TppOutlineReportSettings::GetEnabled,
                                   &TppOutlineReportSettings::SetEnabled)
                         .Property("Visible", &TppOutlineReportSettings::GetVisible,
                                   &TppOutlineReportSettings::SetVisible)))

