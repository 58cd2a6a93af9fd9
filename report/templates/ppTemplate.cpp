/*
 * Reads and writes a component tree as a template, in binary or text form, from a stream, a file
 * or a database field. The load routes meet in LoadFromStream, which brackets ReadTemplate with
 * BeforeLoad and AfterLoad; the save routes share WriteTemplate between BeforeSave and AfterSave.
 * Derived classes hook into these steps and into the reader callbacks. ReadTemplate may change
 * Format and Offset to fit what it finds, so the settings are saved before a load and put back
 * after it. The template folder is shared by the process and guarded by a lock.
 */
#include "report/templates/ppTemplate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/core/Application.h"
#include "platform/core/Filer.h"
#include "platform/core/Format.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Threads.h"
#include "report/data/ppDataPipeline.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppForms.h"
#include "report/model/ppHeadlessForms.h"
#include "report/model/ppResourceManager.h"

namespace fs = std::filesystem;

IMPLEMENT_CLASSINFO(TppTemplateDBSettings,
                    (TClassInfo::Define<TppTemplateDBSettings, TPersistent>("TppTemplateDBSettings")
                         .Property("DataPipeline", &TppTemplateDBSettings::DataPipeline,
                                   &TppTemplateDBSettings::SetDataPipeline)
                         .Property("Name", &TppTemplateDBSettings::Name, &TppTemplateDBSettings::SetName)
                         .Property("NameField", &TppTemplateDBSettings::NameField)
                         .Property("TemplateField", &TppTemplateDBSettings::TemplateField)))

IMPLEMENT_CLASSINFO(TppCustomTemplate, (TClassInfo::Define<TppCustomTemplate, TPersistent>("TppCustomTemplate")))

IMPLEMENT_CLASSINFO(TppTemplate,
                    (TClassInfo::Define<TppTemplate, TppCustomTemplate>("TppTemplate")
                         .Property("DatabaseSettings", &TppCustomTemplate::DatabaseSettings,
                                   &TppCustomTemplate::SetDatabaseSettings)
                         .Property("FileName", &TppCustomTemplate::FileName, &TppCustomTemplate::SetFileName)
                         .Property("Format", &TppCustomTemplate::Format, &TppCustomTemplate::SetFormat)
                         .Default(TppFormatType::ftBinary)
                         .Property("Offset", &TppCustomTemplate::Offset, &TppCustomTemplate::SetOffset)
                         .Default(0)
                         .Property("SaveTo", &TppCustomTemplate::SaveTo, &TppCustomTemplate::SetSaveTo)
                         .Default(TppSaveToType::stFile)
                         .Property("ShowBusyCursor", &TppCustomTemplate::ShowBusyCursor,
                                   &TppCustomTemplate::SetShowBusyCursor)
                         .Default(true)))

// --- database settings

class TppTemplateDBSettings::TPipelineWatch : public TComponent {
public:
  // A component of its own, so that the settings, which are not a component, can ask for free
  // notifications.
  explicit TPipelineWatch(TppTemplateDBSettings& aSettings) : TComponent(nullptr), FSettings(aSettings) {}
  void Notification(TComponent* aComponent, TOperation aOperation) override {
    TComponent::Notification(aComponent, aOperation);
    // The pipeline is being destroyed, so the pointer is cleared directly, without
    // OnPipelineChanging and without touching the pipeline.
    if (aOperation == TOperation::opRemove && aComponent && aComponent == FSettings.FDataPipeline)
      FSettings.FDataPipeline = nullptr;
  }

private:
  TppTemplateDBSettings& FSettings;
};

TppTemplateDBSettings::TppTemplateDBSettings() : FWatch(std::make_unique<TPipelineWatch>(*this)) {}

// Defined here, where TPipelineWatch is complete, as unique_ptr needs for the delete.
TppTemplateDBSettings::~TppTemplateDBSettings() = default;

void TppTemplateDBSettings::SetDataPipeline(TppDataPipeline* aValue) {
  // Fires before the pointer changes, so a handler can still read the old pipeline; it fires for
  // an unchanged value too.
  if (OnPipelineChanging) OnPipelineChanging(aValue);
  if (FDataPipeline == aValue) return;
  if (FDataPipeline) FWatch->RemoveFreeNotification(FDataPipeline);
  FDataPipeline = aValue;
  if (FDataPipeline) FWatch->FreeNotification(FDataPipeline);
}

void TppTemplateDBSettings::SetName(const std::string& aValue) {
  FName = aValue;
  if (OnNameChanged) OnNameChanged(this);
}

void TppTemplateDBSettings::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppTemplateDBSettings*>(aSource);
  if (!source) {
    TPersistent::Assign(aSource);
    return;
  }
  SetDataPipeline(source->DataPipeline());
  SetName(source->Name());
  NameField = source->NameField;
  TemplateField = source->TemplateField;
  FolderID = source->FolderID;
}

// --- storage settings

TppCustomTemplate::TppCustomTemplate(TComponent* aOwner)
    : FOwner(aOwner), FDatabaseSettings(std::make_unique<TppTemplateDBSettings>()) {}

TppCustomTemplate::~TppCustomTemplate() = default;

// The owned object stays, and with it the callbacks the template has hooked into it; only values
// are copied.
void TppCustomTemplate::SetDatabaseSettings(TppTemplateDBSettings* aValue) { FDatabaseSettings->Assign(aValue); }

void TppCustomTemplate::SetFileName(const std::string& aValue) { FFileName = aValue; }

std::string TppCustomTemplate::GetDescription() const {
  return FSaveTo == TppSaveToType::stFile ? FFileName : FDatabaseSettings->Name();
}

void TppCustomTemplate::SetDescription(const std::string& aName) {
  if (FSaveTo == TppSaveToType::stFile)
    SetFileName(aName);
  else
    FDatabaseSettings->SetName(aName);
}

bool TppCustomTemplate::ValidDatabaseSettings() {
  return FDatabaseSettings->DataPipeline() && !FDatabaseSettings->TemplateField.empty() &&
         !FDatabaseSettings->NameField.empty();
}

void TppCustomTemplate::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppCustomTemplate*>(aSource);
  if (!source) {
    TPersistent::Assign(aSource);
    return;
  }
  FDatabaseSettings->Assign(source->DatabaseSettings());
  SetFileName(source->FileName());
  FOffset = source->Offset();
  FSaveTo = source->SaveTo();
  FFormat = source->Format();
  FShowBusyCursor = source->ShowBusyCursor();
}

// --- template folder

namespace {

// The getter and setter of the template folder hold this lock while they use
// TemplateFolderSetting. Both are function statics, so they exist on first use, even during
// start-up.
std::mutex& TemplateFolderLock() {
  static std::mutex lock;
  return lock;
}

std::optional<fs::path>& TemplateFolderSetting() {
  static std::optional<fs::path> folder;
  return folder;
}

// True when path lies strictly inside folder once both are resolved
// (symbolic links and ".." included).
bool IsInsideFolder(const fs::path& aPath, const fs::path& aFolder) {
  // With the folder /srv/rtm, /srv/rtm/a.rtm is inside, /srv/rtm itself is not, and
  // /srv/rtm2/a.rtm fails because whole path elements are compared. A path that cannot be resolved
  // counts as outside.
  std::error_code ec;
  const fs::path path = fs::weakly_canonical(aPath, ec);
  if (ec) return false;
  const fs::path folder = fs::weakly_canonical(aFolder, ec);
  if (ec) return false;
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the trailing separator of a folder path
    if (p == path.end() || *p != *f) return false;
  }
  return p != path.end();
}

// The file a text field of a database template names, when it is a file of
// the template folder.
std::optional<fs::path> TemplateFileOfField(const std::string& aText) {
  if (aText.empty()) return std::nullopt;
  const fs::path folder = ppGetTemplateFolder();
  fs::path path(aText);
  // With the folder /srv/rtm the text a.rtm becomes /srv/rtm/a.rtm; an absolute path is taken as
  // written and must pass the same test.
  if (path.is_relative()) path = folder / path;
  std::error_code ec;
  // Text that names no such file, for instance the template itself, gives nullopt, and
  // ReadFieldInto then reads the field's content.
  if (!IsInsideFolder(path, folder) || !fs::is_regular_file(path, ec)) return std::nullopt;
  return path;
}

inline constexpr char kTextSignature[] = "object";

// The form whose signature lies at aPosition; fewer bytes than a signature never match.
std::optional<TppFormatType> SignatureAt(TStream& aStream, int64_t aPosition) {
  if (aPosition < 0) return std::nullopt;
  aStream.SetPosition(aPosition);
  char bytes[6] = {};
  const int64_t count = aStream.Read(bytes, sizeof bytes);
  if (count >= 6 && std::memcmp(bytes, kTextSignature, 6) == 0) return TppFormatType::ftASCII;
  if (count >= 4 && std::memcmp(bytes, kFilerSignature, 4) == 0) return TppFormatType::ftBinary;
  return std::nullopt;
}

// Puts a stream back where it was when the scope ends.
class TPositionKeeper {
public:
  explicit TPositionKeeper(TStream& aStream) : FStream(aStream), FPosition(aStream.Position()) {}
  ~TPositionKeeper() { FStream.SetPosition(FPosition); }
  TPositionKeeper(const TPositionKeeper&) = delete;
  TPositionKeeper& operator=(const TPositionKeeper&) = delete;

private:
  TStream& FStream;
  int64_t FPosition;
};

std::string ErrnoText() { return std::strerror(errno); }

}  // namespace

fs::path ppGetTemplateFolder() {
  std::lock_guard lock(TemplateFolderLock());
  // Until a folder is set, it is the rtm folder beside the executable. A copy is returned, since
  // the setting may change once the lock is released.
  return TemplateFolderSetting().value_or(TApplication::ExeFolder() / "rtm");
}

void ppSetTemplateFolder(const fs::path& aFolder) {
  std::lock_guard lock(TemplateFolderLock());
  TemplateFolderSetting() = aFolder;
}

// --- file replacement

void ppReplaceFile(const std::string& aFileName, TMemoryStream& aData) {
  // Writes the whole stream to a temporary file, syncs it, then renames it over the target; until
  // the rename the target keeps its old content.
  static std::atomic<unsigned> counter{0};
  const fs::path target(aFileName);
  // The temporary file must lie in the target's folder, because rename cannot cross file systems.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    // Process id and counter keep parallel saves apart: in process 4321 the first save, of
    // report.rtm, uses .report.rtm.4321.0.tmp.
    std::string name = target.filename().string();
    name.insert(0, 1, '.');
    name.append(Format(".%d.%u.tmp", {static_cast<int>(getpid()), counter++}));
    temp = folder / name;
    // O_EXCL refuses an existing file; only that refusal leads to another try, up to 100 in all,
    // while other errors end the loop.
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw EFCreateError(Format(SFCreateErrorEx, {aFileName, ErrnoText()}));
  try {
    THandleStream out(fd);
    out.WriteBuffer(aData.Memory(), aData.Size());
    struct stat old {};
    // An existing target hands its permission bits on, since the rename would otherwise leave
    // those of the new file.
    if (stat(target.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
    // Synced before the rename, so that the target's name does not come to stand for data still
    // unwritten.
    if (fsync(fd) != 0) throw EWriteError(SWriteError);
    const int closed = close(fd);
    // Cleared at once, so that the handler below does not close the descriptor a second time.
    fd = -1;
    if (closed != 0) throw EWriteError(SWriteError);
    if (std::rename(temp.c_str(), target.c_str()) != 0)
      throw EFCreateError(Format(SFCreateErrorEx, {aFileName, ErrnoText()}));
  } catch (...) {
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    throw;
  }
}

// --- template

TppTemplate::TppTemplate(TComponent* aOwner) : TppCustomTemplate(aOwner), FRoot(aOwner ? aOwner->Owner() : nullptr) {
  DatabaseSettings()->OnNameChanged = [this](TppTemplateDBSettings* s) { DatabaseNameChanged(s); };
  DatabaseSettings()->OnPipelineChanging = [this](TppDataPipeline* p) { DatabasePipelineChanging(p); };
}

TppTemplate::~TppTemplate() {
  // The settings object outlives this part of the template, as the base class destroys it, and the
  // callbacks hold this.
  DatabaseSettings()->OnNameChanged = nullptr;
  DatabaseSettings()->OnPipelineChanging = nullptr;
}

bool TppTemplate::IsFileReadOnly() const {
  // Missing files and things other than regular files do not count as read-only, so a save under a
  // new name can go ahead. Only the owner's write bit is tested: mode 0444 is read-only, 0644 is
  // not.
  if (FileName().empty()) return false;
  std::error_code ec;
  const fs::file_status status = fs::status(FileName(), ec);
  if (ec || !fs::is_regular_file(status)) return false;
  return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

bool TppTemplate::ReadOnly() const { return IsFileReadOnly(); }

void TppTemplate::SetFileName(const std::string& aValue) {
  TppCustomTemplate::SetFileName(aValue);
  DescriptionChanged();
}

bool TppTemplate::ValidDatabaseSettings() {
  if (!TppCustomTemplate::ValidDatabaseSettings()) return false;
  const TppDataType type = DatabaseSettings()->DataPipeline()->GetFieldDataType(DatabaseSettings()->TemplateField);
  // A field of another type raises instead of returning false, so that the caller does not take it
  // for missing settings.
  if (type != TppDataType::dtString && type != TppDataType::dtBLOB && type != TppDataType::dtMemo)
    throw ETemplateSaveError(ppLoadStr(53));
  return true;
}

bool TppTemplate::LocateRecord() {
  const std::string& name = DatabaseSettings()->Name();
  std::optional<bool> answer;
  // Both handlers run, and the answer of the secondary one, if enabled and assigned, wins. Only
  // without an answer is the name searched in the pipeline, ignoring case.
  if (OnLocateRecord) answer = OnLocateRecord(this, name);
  if (SecondaryEventsEnabled && SecondaryOnLocateRecord) answer = SecondaryOnLocateRecord(this, name);
  if (answer) return *answer;
  TppDataPipeline* pipeline = DatabaseSettings()->DataPipeline();
  if (!pipeline) return false;
  return pipeline->Locate(DatabaseSettings()->NameField, Variant(name),
                          TLocateOptions{TLocateOption::loCaseInsensitive});
}

// --- events

void TppTemplate::DoOnLoadStart(TStream& aStream) {
  if (OnLoadStart) OnLoadStart(this, &aStream);
}

void TppTemplate::DoOnLoadEnd() {
  if (OnLoadEnd) OnLoadEnd(Owner());
  if (SecondaryEventsEnabled && SecondaryOnLoadEnd) SecondaryOnLoadEnd(Owner());
}

void TppTemplate::DoOnSaveEnd(TStream& aStream) {
  if (OnSaveEnd) OnSaveEnd(this, &aStream);
  if (SecondaryEventsEnabled && SecondaryOnSaveEnd) SecondaryOnSaveEnd(this, &aStream);
}

void TppTemplate::DoOnNew() {
  if (OnNew) OnNew(this);
  if (SecondaryEventsEnabled && SecondaryOnNew) SecondaryOnNew(this);
}

void TppTemplate::FireCreateDialog(TObject* aDialog) {
  if (OnCreateDialog) OnCreateDialog(this, aDialog);
  if (SecondaryEventsEnabled && SecondaryOnCreateDialog) SecondaryOnCreateDialog(this, aDialog);
}

void TppTemplate::New() { DoOnNew(); }

// --- loading

void TppTemplate::Load() {
  if (SaveTo() == TppSaveToType::stDatabase)
    LoadFromDatabase();
  else
    LoadFromFile();
}

void TppTemplate::LoadFromFile() {
  // Only a missing file is "not found"; one that cannot be read (a folder) says why.
  std::error_code ec;
  if (FileName().empty() || (!fs::exists(FileName(), ec) && !ec))
    throw ETemplateLoadError(ppLoadStr(46) + " " + FileName());
  TMemoryStream buffer;
  buffer.LoadFromFile(FileName());
  buffer.SetPosition(0);
  try {
    LoadFromStream(buffer);
  } catch (Exception& e) {
    // A message of the reader says what and where in the file, not which file.
    e.SetMessage(FileName() + ": " + e.Message());
    // Rethrows the same object, so its type is kept and only the message has changed.
    throw;
  }
}

void TppTemplate::LoadFromDatabase() {
  TppTemplateDBSettings& settings = *DatabaseSettings();
  const auto notFound = [&] { return ETemplateLoadError(ppLoadStr(45) + " " + settings.Name()); };
  TppDataPipeline* pipeline = settings.DataPipeline();
  if (!pipeline) throw notFound();
  // Opened before the checks, which ask the pipeline for a field type and search it.
  if (!pipeline->GetActive()) pipeline->Open();
  if (!ValidDatabaseSettings() || !LocateRecord()) throw notFound();
  TMemoryStream buffer;
  ReadFieldInto(buffer);
  buffer.SetPosition(0);
  LoadFromStream(buffer);
}

// A text field may name a template file instead of holding the template; only
// files of the template folder are taken, so that a record cannot make the
// report read any file of the machine.
void TppTemplate::ReadFieldInto(TMemoryStream& aBuffer) {
  TppDataPipeline& pipeline = *DatabaseSettings()->DataPipeline();
  const std::string& field = DatabaseSettings()->TemplateField;
  try {
    if (pipeline.GetFieldDataType(field) == TppDataType::dtString) {
      if (auto file = TemplateFileOfField(pipeline.GetFieldAsString(field))) {
        aBuffer.LoadFromFile(file->string());
        return;
      }
    }
    std::string bytes;
    pipeline.GetFieldAsStream(field, bytes);
    aBuffer.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  } catch (const Exception&) {
    throw ETemplateLoadError(ppLoadStr(47));
  }
}

void TppTemplate::LoadFromStream(TStream& aStream) {
  // An answer to ignore all errors holds for a single load.
  FIgnoreAllErrors = false;
  // BeforeLoad stands outside the try: if it returns false or throws, neither AfterLoad nor
  // DoOnLoadEnd runs.
  if (!BeforeLoad()) return;
  try {
    // Lives for one read; a derived ReaderSetName records renames in it and ReaderReferenceName
    // looks them up.
    FNameChanges = std::make_unique<std::vector<std::pair<std::string, TComponent*>>>();
    DoOnLoadStart(aStream);
    ReadTemplate(aStream);
  } catch (...) {
    FNameChanges.reset();
    FCurrentComponent = nullptr;
    // The same closing steps as after success, so that AfterLoad can put the old content back
    // before the error goes on.
    AfterLoad(false);
    DoOnLoadEnd();
    throw;
  }
  FNameChanges.reset();
  FCurrentComponent = nullptr;
  AfterLoad(true);
  DoOnLoadEnd();
}

void TppTemplate::ReadTemplate(TStream& aStream) {
  // Must come first, since DetectFormat may also correct Offset, which the next lines use.
  SetFormat(DetectFormat(aStream));
  if (Offset() >= 0) aStream.SetPosition(Offset());
  TMemoryStream copy;
  // For 1000 bytes and an offset of 200, the last 800 are copied, and the reader sees the template
  // from position 0.
  const int64_t count = aStream.Size() - Offset();
  if (count > 0) copy.CopyFrom(aStream, count);
  StreamCopied(copy);
  copy.SetPosition(0);

  TMemoryStream binary;
  TStream* source = &copy;
  // The reader is given binary in either case; text is converted first, after BeforeTextConversion
  // has had its turn with the copy.
  if (Format() == TppFormatType::ftASCII) {
    BeforeTextConversion(copy);
    ObjectTextListToBinary(copy, binary);
    source = &binary;
  }

  source->SetPosition(0);
  TReader reader(*source, 1024);
  reader.OnSetName = [this](TReader& r, TComponent* c, std::string& n) { ReaderSetName(r, c, n); };
  reader.OnReferenceName = [this](TReader& r, std::string& n) { ReaderReferenceName(r, n); };
  if (ErrorDialogWanted())
    reader.OnError = [this](TReader& r, const std::string& m, bool& h) { ReaderError(r, m, h); };
  // Held until the read is over, since references are resolved in a name space that other threads
  // share.
  TWriteLock lock(GlobalNameSpace());
  reader.ReadComponents(FRoot, nullptr, [this](TComponent* c) { ReadComponentsProc(c); });
}

// The error dialog asks a person: only while designing, or on the main thread
// when a window system has put a real dialog in place of the headless one.
// Otherwise a read error propagates at once.
bool TppTemplate::ErrorDialogWanted() const {
  if (FRoot && FRoot->InState(TComponentStateItem::csDesigning)) return true;
  if (!IsMainThread()) return false;
  const TClassInfo* dialog = ppGetFormClass(TppCustomTemplateErrorDialog::ClassInfo());
  return dialog && dialog != &TppHeadlessTemplateErrorDialog::ClassInfo();
}

void TppTemplate::ReaderSetName(TReader&, TComponent* aComponent, std::string&) { FCurrentComponent = aComponent; }

void TppTemplate::ReaderError(TReader&, const std::string& aMessage, bool& aHandled) {
  aHandled = true;
  if (FIgnoreAllErrors) return;
  std::unique_ptr<TppCustomTemplateErrorDialog> dialog(ppCreateForm<TppCustomTemplateErrorDialog>(nullptr));
  if (!dialog) {
    aHandled = false;
    return;
  }
  dialog->SetLanguageIndex(LanguageIndex);
  dialog->Message = aMessage + "\r\n" + ppLoadStr(50);
  // Cancel lets the error fail the load, All silences the rest of this load, and other answers
  // skip just this error.
  const TModalResult answer = dialog->ShowModal();
  if (answer == mrCancel)
    aHandled = false;
  else if (answer == mrAll)
    FIgnoreAllErrors = true;
}

bool TppTemplate::BeforeLoad() {
  // A plain TppCustomTemplate holds the settings, so saving them sets off none of this template's
  // callbacks.
  if (!FSavedSettings) FSavedSettings = std::make_unique<TppCustomTemplate>();
  FSavedSettings->Assign(this);
  return true;
}

// Runs for success and failure alike: if a text file was read while Format was binary, Format is
// binary again afterwards, and Offset likewise goes back.
void TppTemplate::AfterLoad(bool) {
  if (!FSavedSettings) return;
  Assign(FSavedSettings.get());
  FSavedSettings.reset();
}

TppFormatType TppTemplate::DetectFormat(TStream& aStream) {
  TPositionKeeper keeper(aStream);
  FindOffset(aStream);
  if (auto format = SignatureAt(aStream, Offset())) return *format;
  throw EInvalidTemplateError(ppLoadStr(49));
}

void TppTemplate::FindOffset(TStream& aStream) {
  // Tries in turn the offset as set, the start of the stream and an offset stored in the first
  // four bytes. When none fits, Offset stays and DetectFormat raises.
  if (SignatureAt(aStream, aStream.Position() + Offset())) return;
  if (SignatureAt(aStream, 0)) {
    SetOffset(0);
    return;
  }
  aStream.SetPosition(0);
  uint8_t bytes[4];
  if (aStream.Read(bytes, 4) < 4) return;
  // Little-endian, whatever the machine: the hex bytes 80 00 00 00 give 128, and 00 01 00 00 give
  // 256.
  const int32_t stored = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                              static_cast<uint32_t>(bytes[2]) << 16 |
                                              static_cast<uint32_t>(bytes[3]) << 24);
  // Values with the top bit set turn negative and are dropped here.
  if (stored > 0 && SignatureAt(aStream, stored)) SetOffset(stored);
}

// --- saving

void TppTemplate::Save() {
  if (SaveTo() == TppSaveToType::stDatabase)
    SaveToDatabase();
  else
    SaveToFile();
}

// A save that fails is reported to AfterSave as failed, so that the owner is
// not taken for saved; the file is replaced only once the whole template is written.
void TppTemplate::SaveToFile() {
  if (!BeforeSave()) return;
  if (OnSaveStart) OnSaveStart(Owner());
  try {
    TMemoryStream buffer;
    WriteTemplate(buffer);
    // An empty result ends the save as failed, without an exception and with the old file
    // untouched.
    if (buffer.Size() == 0) {
      AfterSave(false);
      return;
    }
    buffer.SetPosition(0);
    // Handlers see the complete template while it is still in memory, so what they change in the
    // buffer gets written.
    DoOnSaveEnd(buffer);
    // Checked here because a rename asks only for write access to the folder and would replace a
    // read-only file.
    if (ReadOnly()) throw ETemplateSaveError(ppLoadStr(51));
    ppReplaceFile(FileName(), buffer);
  } catch (...) {
    AfterSave(false);
    throw;
  }
  AfterSave(true);
}

void TppTemplate::SaveToDatabase() {
  if (!ValidDatabaseSettings()) return;
  if (!BeforeSave()) return;
  if (OnSaveStart) OnSaveStart(Owner());
  try {
    TMemoryStream buffer;
    WriteTemplate(buffer);
    if (buffer.Size() == 0) {
      AfterSave(false);
      return;
    }
    buffer.SetPosition(0);
    StoreInDatabase(buffer);
  } catch (...) {
    AfterSave(false);
    throw;
  }
  AfterSave(true);
}

void TppTemplate::StoreInDatabase(TMemoryStream& aBuffer) {
  TppTemplateDBSettings& settings = *DatabaseSettings();
  TppDataPipeline& pipeline = *settings.DataPipeline();
  if (!pipeline.GetActive()) pipeline.Open();
  // A record found is overwritten; otherwise a new one gets the name first, so that the next
  // LocateRecord can find it.
  if (LocateRecord()) {
    pipeline.Edit();
  } else {
    pipeline.Insert();
    pipeline.SetFieldValue(settings.NameField, Variant(settings.Name()));
  }
  // Fires while the record is open for editing, before the field is filled, so changes to the
  // buffer are stored too.
  DoOnSaveEnd(aBuffer);
  pipeline.SetFieldFromStream(settings.TemplateField,
                              std::string(reinterpret_cast<const char*>(aBuffer.Memory()),
                                          static_cast<size_t>(aBuffer.Size())));
  pipeline.Post();
}

void TppTemplate::SaveToStream(TStream& aStream) {
  if (!BeforeSave()) return;
  if (OnSaveStart) OnSaveStart(Owner());
  try {
    WriteTemplate(aStream);
    DoOnSaveEnd(aStream);
  } catch (...) {
    AfterSave(false);
    throw;
  }
  AfterSave(true);
}

void TppTemplate::WriteTemplate(TStream& aDestination) {
  TMemoryStream binary;
  {
    TWriter writer(binary, 1024);
    // An owner without a root of its own is written with itself as root.
    writer.SetRoot(FRoot ? FRoot : Owner());
    writer.WriteSignature();
    writer.WriteComponent(Owner());
    writer.WriteListEnd();
    writer.FlushBuffer();
  }
  TMemoryStream text;
  TMemoryStream* result = &binary;
  if (Format() == TppFormatType::ftASCII) {
    binary.SetPosition(0);
    ObjectBinaryToText(binary, text);
    result = &text;
  }
  if (Offset() > 0) {
    // Counted from the current position. At position 0 with offset 128, an empty stream gets 128
    // zero bytes first; a stream of 500 bytes is overwritten from byte 128 on, and what lies
    // before stays.
    const int64_t target = aDestination.Position() + Offset();
    const int64_t size = aDestination.Size();
    if (target > size) {
      aDestination.SetPosition(size);
      const std::vector<uint8_t> zeros(static_cast<size_t>(target - size), 0);
      aDestination.WriteBuffer(zeros.data(), static_cast<int64_t>(zeros.size()));
    } else {
      aDestination.SetPosition(target);
    }
  }
  aDestination.WriteBuffer(result->Memory(), result->Size());
}

// --- dialogs and assignment

bool TppTemplate::ShowDatabaseDialog(int aMode) {
  std::unique_ptr<TppCustomTemplateDialog> dialog(ppCreateForm<TppCustomTemplateDialog>(nullptr));
  if (!dialog) return false;
  TppTemplateDBSettings& settings = *DatabaseSettings();
  dialog->SetLanguageIndex(LanguageIndex);
  dialog->Mode = aMode;
  dialog->DataPipeline = settings.DataPipeline();
  dialog->NameField = settings.NameField;
  dialog->TemplateName = settings.Name();
  dialog->FolderId = settings.FolderID;
  // Fires after the fields are filled and before the dialog shows, so a handler can still adjust
  // it.
  FireCreateDialog(dialog.get());
  if (dialog->ShowModal() != mrOk) return false;
  settings.SetName(dialog->TemplateName);
  settings.FolderID = dialog->FolderId;
  return true;
}

// A template kept in a file shows no dialog and gives false; mode 0 opens, mode 1 saves.
bool TppTemplate::ShowOpenDialog() { return SaveTo() == TppSaveToType::stDatabase && ShowDatabaseDialog(0); }

bool TppTemplate::ShowSaveDialog() { return SaveTo() == TppSaveToType::stDatabase && ShowDatabaseDialog(1); }

void TppTemplate::AssignWithEvents(const TPersistent* aSource) {
  // Settings are taken from whatever source Assign accepts, events only from another TppTemplate.
  // SecondaryEventsEnabled is not copied.
  Assign(aSource);
  const auto* source = dynamic_cast<const TppTemplate*>(aSource);
  if (!source) return;
  OnCreateDialog = source->OnCreateDialog;
  OnLoadStart = source->OnLoadStart;
  OnLoadEnd = source->OnLoadEnd;
  OnSaveStart = source->OnSaveStart;
  OnSaveEnd = source->OnSaveEnd;
  OnNew = source->OnNew;
  OnLocateRecord = source->OnLocateRecord;
  SecondaryOnCreateDialog = source->SecondaryOnCreateDialog;
  SecondaryOnLoadEnd = source->SecondaryOnLoadEnd;
  SecondaryOnSaveEnd = source->SecondaryOnSaveEnd;
  SecondaryOnNew = source->SecondaryOnNew;
  SecondaryOnLocateRecord = source->SecondaryOnLocateRecord;
}

void TppTemplate::AssignKeepingStorage(const TPersistent* aSource) {
  // Copied out first, because AssignWithEvents overwrites them. The pipeline, the field names,
  // SaveTo, Format and Offset do come from the source.
  const std::string name = DatabaseSettings()->Name();
  const int32_t folderId = DatabaseSettings()->FolderID;
  const std::string fileName = FileName();
  AssignWithEvents(aSource);
  DatabaseSettings()->SetName(name);
  DatabaseSettings()->FolderID = folderId;
  SetFileName(fileName);
}
