#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Method.h"
#include "platform/core/StringList.h"
#include "report/model/ppCommunicator.h"

// The settings objects a report carries in its template as nested published
// properties. Each is owned by the object that publishes it; assigning the
// property copies into the owned object. Every property is stored, so a
// template always holds the whole setting.

PUBLISHED_ENUM(TppCompressionLevel, clNone, clFastest, clDefault, clMax);
PUBLISHED_ENUM(TppZoomSettingType, zsWholePage, zsPageWidth, zs100Percent, zsPercentage);
PUBLISHED_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized);

// Base of the settings: the component that publishes them, so that a setter
// can tell whether a template is being read into it.
class TppSettings : public TPersistent {
  DECLARE_CLASSINFO()
public:
  explicit TppSettings(TComponent* aOwner = nullptr) : FOwner(aOwner) {}
  TComponent* Owner() const { return FOwner; }
  // Copies from a source of the same class only; others raise EConvertError.
  void Assign(const TPersistent* aSource) override;

protected:
  TPersistent* GetOwner() const override { return FOwner; }
  bool OwnerStreaming() const;
  // Copies the fields of a source already known to be of this class.
  virtual void AssignSettings(const TppSettings& aSource) = 0;

private:
  TComponent* FOwner;
};

class TppPDFSettings : public TppSettings {
  DECLARE_CLASSINFO()
public:
  using TppSettings::TppSettings;

  std::string Author;
  TppCompressionLevel CompressionLevel = TppCompressionLevel::clDefault;
  std::string Keywords;
  bool OpenPDFFile = false;
  bool ScaleImages = true;
  std::string Subject;
  std::string Title;
  // Not published: a drawing of a known image name reuses that name's image object.
  bool ShareImagesByName = true;

protected:
  void AssignSettings(const TppSettings& aSource) override;
};

class TppEmailSettings : public TppSettings {
  DECLARE_CLASSINFO()
public:
  explicit TppEmailSettings(TComponent* aOwner = nullptr);

  // After each send: back to the state of construction, with
  // PreviewInEmailClient off.
  void Clear();

  std::string ReportFormat = "PDF";
  bool Enabled = false;
  bool PreviewInEmailClient = true;
  bool ShowEmailDialog = false;
  std::string FileName;
  std::string FromAddress;
  std::string FromName;
  std::string HostAddress;
  // The mail server's login password: read from templates that carry one,
  // never written to one, and never put into a message.
  std::string Password;
  std::string ReplyTo;
  bool ShowCancelDialog = false;
  std::string Subject;
  std::string UserName;
  // Not published; its use lies with the e-mail sender.
  bool SenderOption = true;

  TStrings* BlindCarbonCopy() const { return FBlindCarbonCopy.get(); }
  TStrings* Body() const { return FBody.get(); }
  TStrings* CarbonCopy() const { return FCarbonCopy.get(); }
  TStrings* Recipients() const { return FRecipients.get(); }
  TStrings* Attachments() const { return FAttachments.get(); }
  void SetBlindCarbonCopy(TStrings* aValue) { FBlindCarbonCopy->Assign(aValue); }
  void SetBody(TStrings* aValue) { FBody->Assign(aValue); }
  void SetCarbonCopy(TStrings* aValue) { FCarbonCopy->Assign(aValue); }
  void SetRecipients(TStrings* aValue) { FRecipients->Assign(aValue); }

protected:
  void AssignSettings(const TppSettings& aSource) override;

private:
  std::unique_ptr<TStringList> FBlindCarbonCopy = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> FBody = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> FCarbonCopy = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> FRecipients = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> FAttachments = std::make_unique<TStringList>();
};

class TppPreviewFormSettings : public TppSettings {
  DECLARE_CLASSINFO()
public:
  using TppSettings::TppSettings;

  TWindowState GetWindowState() const { return FWindowState; }
  void SetWindowState(TWindowState aValue);
  int32_t GetZoomPercentage() const { return FZoomPercentage; }
  // Clamped to 25..250; switches ZoomSetting to zsPercentage.
  void SetZoomPercentage(int32_t aValue);
  TppZoomSettingType GetZoomSetting() const { return FZoomSetting; }
  void SetZoomSetting(TppZoomSettingType aValue);

  // Copies the three values without calling OnChange.
  void CopyValues(const TppPreviewFormSettings& aSource);

  // Called after every change; the report points it at its preview form.
  TNotifyEvent OnChange;

protected:
  void AssignSettings(const TppSettings& aSource) override;

private:
  void Changed();
  TWindowState FWindowState = TWindowState::wsNormal;
  int32_t FZoomPercentage = 100;
  TppZoomSettingType FZoomSetting = TppZoomSettingType::zsWholePage;
};

class TppTextSearchSettings : public TppSettings {
  DECLARE_CLASSINFO()
public:
  explicit TppTextSearchSettings(TComponent* aOwner = nullptr);
  ~TppTextSearchSettings() override;

  bool CaseSensitive = false;
  std::string DefaultString;  // language string 1069 until set
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool aValue) { FEnabled = aValue; }
  bool SearchFromCurrentPage = false;
  bool ShowAll = false;
  bool GetVisible() const { return FVisible; }
  // Takes the value only while Enabled.
  void SetVisible(bool aValue);
  bool WholeWord = false;

  // The end-user UI's settings dialog sets it; turning it on also makes the
  // search visible, Enabled or not.
  bool GetShowSettingsDialog() const { return FShowSettingsDialog; }
  void SetShowSettingsDialog(bool aValue);

  // Re-reads DefaultString in the current language.
  void LanguageChanged();

  // The embedded listener through which the search hears report objects.
  TppCommunicator* WalkieTalkie() const { return FWalkieTalkie; }

protected:
  void AssignSettings(const TppSettings& aSource) override;

private:
  void WalkieTalkieNotifyEvent(TObject* aSender, TppCommunicator* aCommunicator, TppOperationType aOperation);
  bool FEnabled = true;
  bool FVisible = false;
  bool FShowSettingsDialog = false;
  TppCommunicator* FWalkieTalkie = nullptr;
};

class TppBackgroundPrintSettings : public TppSettings {
  DECLARE_CLASSINFO()
public:
  using TppSettings::TppSettings;

  bool GetActive() const { return FActive; }
  // Takes the value only while Enabled, except while a template is read
  // (Active is stored before Enabled); Enabled read as False then clears it.
  void SetActive(bool aValue);
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool aValue);

protected:
  void AssignSettings(const TppSettings& aSource) override;

private:
  bool FActive = false;
  bool FEnabled = false;
};

class TppOutlineSettings;

// The node creators the outline makes for its participants; the outline registers a class for each kind.
enum class TppNodeCreatorKind { nckReport, nckGroup };
void ppRegisterNodeCreatorClass(TppNodeCreatorKind aKind, const TClassInfo& aClass);
// None while nothing is registered for the kind.
const TClassInfo* ppNodeCreatorClass(TppNodeCreatorKind aKind);

// A report object that takes part in the outline: the report, its groups and
// its sub-reports. The outline builds one node creator per participant, in a
// tree parallel to theirs.
class IppOutlineParticipant {
public:
  virtual ~IppOutlineParticipant() = default;
  // The child participants in outline order.
  virtual const std::vector<TObject*>& GetOutlineChildren() = 0;
  // The participant whose outline children hold this one; none at the top.
  virtual IppOutlineParticipant* GetOutlineParent() = 0;
  // The class of the node creator that serves this participant; none while no outline is registered.
  virtual const TClassInfo* GetNodeCreatorClass() const = 0;
  // None for a participant without settings of its own.
  virtual TppOutlineSettings* GetOutlineSettings() const = 0;
  virtual void OutlineSettingsChanged() = 0;
};

class TppOutlineSettings : public TppSettings {
  DECLARE_CLASSINFO()
public:
  // The participant is usually also the owner; it may be none.
  explicit TppOutlineSettings(TComponent* aOwner = nullptr, IppOutlineParticipant* aParticipant = nullptr);

  bool GetCreateNode() const { return FCreateNode; }
  void SetCreateNode(bool aValue);
  IppOutlineParticipant* Participant() const { return FParticipant; }

protected:
  void AssignSettings(const TppSettings& aSource) override;
  // Tells the participant, unless a template is being read into it.
  void NotifyParticipant();

private:
  IppOutlineParticipant* FParticipant;
  bool FCreateNode = true;
};

class TppOutlineReportSettings : public TppOutlineSettings {
  DECLARE_CLASSINFO()
public:
  using TppOutlineSettings::TppOutlineSettings;

  bool GetCreatePageNodes() const { return FCreatePageNodes; }
  void SetCreatePageNodes(bool aValue);
  bool GetEnabled() const { return FEnabled; }
  // Off also hides the outline.
  void SetEnabled(bool aValue);
  bool GetVisible() const { return FVisible; }
  // Takes the value only while Enabled.
  void SetVisible(bool aValue);

protected:
  void AssignSettings(const TppSettings& aSource) override;

private:
  bool FCreatePageNodes = true;
  bool FEnabled = true;
  bool FVisible = true;
};
