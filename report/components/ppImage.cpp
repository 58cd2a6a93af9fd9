/*
 * Prints pictures on report pages by copying a component's layout options and its picture into an
 * image draw command. The base class owns one TPicture, and changes to it or to the layout options
 * arrive in PictureChanged, which resizes the component, notifies listeners and advances the
 * counter used in image names. The data image refills that same picture from a pipeline field or
 * an event whenever GetPicture is called, which PositionInBand does before the inherited layout
 * runs. A table of graphic types, built on first use, maps the GraphicType name to the class that
 * decodes a BLOB.
 */
#include "report/components/ppImage.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>

#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Metafile.h"
#include "report/data/ppDataPipeline.h"
#include "report/page/ppDrawCommands.h"
#include "report/model/ppCustomReport.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppResourceManager.h"

// The defaults given here for Center, DirectDraw and Stretch repeat the field initialisers in the
// class, so change both together. MaintainAspectRatio declares no default, and Font and the four
// position and size properties are marked as not stored.
IMPLEMENT_CLASSINFO(TppCustomImage,
                    (TClassInfo::Define<TppCustomImage, TppCustomComponent>("TppCustomImage")
                         .Property("AutoSize", &TppPrintable::GetAutoSize, &TppPrintable::SetAutoSize)
                         .Default(false)
                         .Property("Center", &TppCustomImage::GetCenter, &TppCustomImage::SetCenter)
                         .Default(true)
                         .Property("DirectDraw", &TppCustomImage::GetDirectDraw, &TppCustomImage::SetDirectDraw)
                         .Default(false)
                         .Property("Font", &TppPrintable::GetFont, &TppPrintable::SetFont)
                         .Stored(false)
                         .Property("MaintainAspectRatio", &TppCustomImage::GetMaintainAspectRatio,
                                   &TppCustomImage::SetMaintainAspectRatio)
                         .NoDefault()
                         .Property("ReprintOnOverFlow", &TppPrintable::GetReprintOnOverFlow,
                                   &TppPrintable::SetReprintOnOverFlow)
                         .Default(false)
                         .Property("Stretch", &TppCustomImage::GetStretch, &TppCustomImage::SetStretch)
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

IMPLEMENT_CLASSINFO(TppImage,
                    (TClassInfo::Define<TppImage, TppCustomImage>("TppImage")
                         .Property("Anchors", &TppComponent::GetAnchors, &TppComponent::SetAnchors)
                         .Default(TppAnchors{TppAnchorType::atLeft, TppAnchorType::atTop})
                         .Property("Border", &TppPrintable::GetBorder, &TppPrintable::SetBorder)
                         .Event("OnDrawCommandClick", &TppPrintable::OnDrawCommandClick)
                         .Event("OnDrawCommandCreate", &TppPrintable::OnDrawCommandCreate)
                         .Property("Picture", &TppCustomImage::Picture, &TppCustomImage::SetPicture)
                         .Property("UserName", &TppCommunicator::GetUserName, &TppCommunicator::SetUserName)))

IMPLEMENT_CLASSINFO(TppDBImage,
                    (TClassInfo::Define<TppDBImage, TppCustomImage>("TppDBImage")
                         .Property("Anchors", &TppComponent::GetAnchors, &TppComponent::SetAnchors)
                         .Default(TppAnchors{TppAnchorType::atLeft, TppAnchorType::atTop})
                         .Property("AutoDisplay", &TppDBImage::GetAutoDisplay, &TppDBImage::SetAutoDisplay)
                         .Default(true)
                         .Property("Border", &TppPrintable::GetBorder, &TppPrintable::SetBorder)
                         .Property("DataField", &TppPrintable::GetDataField, &TppPrintable::SetDataField)
                         .Property("DataPipeline", &TppPrintable::DataPipeline, &TppPrintable::SetDataPipeline)
                         .Property("GraphicType", &TppDBImage::GetGraphicType, &TppDBImage::SetGraphicType)
                         .Event("OnDrawCommandClick", &TppPrintable::OnDrawCommandClick)
                         .Event("OnDrawCommandCreate", &TppPrintable::OnDrawCommandCreate)
                         .Event("OnGetPicture", &TppDBImage::OnGetPicture)
                         .Property("ParentDataPipeline", &TppComponent::ParentDataPipeline,
                                   &TppComponent::SetParentDataPipeline)
                         .Default(true)
                         .Property("UserName", &TppCommunicator::GetUserName, &TppCommunicator::SetUserName)))

// Graphic types

bool TppGraphicTypeLess::operator()(const std::string& a, const std::string& b) const {
  // Both find and operator[] go through this order, so registering "bitmap" replaces the class
  // held under "Bitmap" and the key keeps its first spelling.
  return CompareText(a, b) < 0;
}

namespace {

// The table is built on the first call and then shared. The optional GIF and JPEG classes must be
// in the class registry by that moment; one that arrives later has to be added through
// ppRegisterGraphicType.
TppGraphicTypes& GraphicTypes() {
  static TppGraphicTypes types = [] {
    TppGraphicTypes t{{"Bitmap", &TBitmap::ClassInfo()}, {"Icon", &TIcon::ClassInfo()},
                      {"MetaFile", &TMetafile::ClassInfo()}};
    // These two are looked up by name, so this unit needs no header for them and an absent class
    // just leaves its format out. The InheritsFrom test keeps out a class of the same name that is
    // not a graphic, which LoadBlob could not use.
    for (auto [name, className] : {std::pair{"GIF", "TGIFImage"}, {"JPEG", "TJPEGImage"}}) {
      const TClassInfo* cls = GetClass(className);
      if (cls && cls->InheritsFrom(TGraphic::ClassInfo())) t[name] = cls;
    }
    return t;
  }();
  return types;
}

// A version 4 GUID in its text form without braces; empty when no random source answers.
std::string NewGuidText() {
  try {
    std::random_device device;
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. Two
    // draws fill the 64-bit seed.
    std::mt19937_64 random(static_cast<uint64_t>(device()) << 32 | device());
    uint64_t hi = random(), lo = random();
    // The low 16 bits of hi form the third group, whose first digit must be the version: 9ABC
    // becomes 4ABC.
    hi = (hi & ~0xF000ull) | 0x4000ull;
    // The top two bits of lo must be binary 10 for the variant, so the fourth group starts with 8,
    // 9, A or B: F123 becomes B123.
    lo = (lo & ~(0xC000ull << 48)) | (0x8000ull << 48);
    // 32 hex digits, 4 hyphens and the terminating zero make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>(hi >> 16 & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
  } catch (const std::exception&) {
    return "";
  }
}

}  // namespace

const TppGraphicTypes& ppGetGraphicTypes() { return GraphicTypes(); }

// The table keeps the address of aClass, not a copy, so the class info must live as long as the
// table is used.
void ppRegisterGraphicType(const std::string& aName, const TClassInfo& aClass) { GraphicTypes()[aName] = &aClass; }

// SetGraphicType relies on the null result to refuse unknown names, and LoadBlob is skipped when
// there is no class.
const TClassInfo* ppGetGraphicClass(const std::string& aName) {
  const TppGraphicTypes& types = GraphicTypes();
  auto it = types.find(aName);
  return it == types.end() ? nullptr : it->second;
}

// TppCustomImage

TppCustomImage::TppCustomImage(TComponent* aOwner) : TppCustomComponent(aOwner), FPicture(std::make_unique<TPicture>()) {
  SetDrawCommandClass(&TppDrawImage::ClassInfo());
  SetspWidth(50);
  SetspHeight(50);
  // The handler captures this and calls the virtual PictureChanged, so edits made directly on the
  // picture take the same path as SetPicture.
  FPicture->OnChange = [this](TGraphicsObject* aSender) { PictureChanged(aSender); };
}

// The handler is removed first because FPicture is destroyed after this body, when a late change
// would call into an object already partly torn down.
TppCustomImage::~TppCustomImage() { FPicture->OnChange = nullptr; }

void TppCustomImage::PictureChanged(TObject*) {
  // While a template loads, the stored bounds and the picture may arrive in either order; resizing
  // here could overwrite bounds already read.
  if (IsReadingOrLoading()) return;
  // An empty picture has no size to adopt, so the component keeps its bounds. This matters for a
  // data image, which clears its picture before each load.
  if (GetAutoSize() && FPicture->GetWidth() > 0 && FPicture->GetHeight() > 0)
    SetspBounds(GetspLeft(), GetspTop(), FPicture->GetWidth(), FPicture->GetHeight());
  NotifyChange();
  // The counter becomes part of the image name in PropertiesToDrawCommand, so a picture changed
  // between two pages gets a new name.
  if (IsPageOutputNeeded()) ++FPictureCount;
}

void TppCustomImage::SetPicture(const TPicture* aValue) {
  BeforePropertyChange("Picture");
  FPicture->Assign(aValue);
  // Called directly as well, so sizing and numbering do not depend on Assign raising OnChange.
  PictureChanged(this);
  PropertyChanged();
}

// Goes through PictureChanged although the picture is the same, so that during page output the
// changed options also come with a new image name.
void TppCustomImage::LayoutChanged() {
  PictureChanged(this);
  PropertyChanged();
}

void TppCustomImage::SetCenter(bool aValue) {
  if (aValue == FCenter) return;
  // Announced while FCenter still holds the old value, and after the equality test, so assigning
  // the present value has no effect at all.
  BeforePropertyChange("Center");
  FCenter = aValue;
  LayoutChanged();
}

void TppCustomImage::SetMaintainAspectRatio(bool aValue) {
  if (aValue == FMaintainAspectRatio) return;
  BeforePropertyChange("MaintainAspectRatio");
  FMaintainAspectRatio = aValue;
  LayoutChanged();
}

void TppCustomImage::SetStretch(bool aValue) {
  BeforePropertyChange("Stretch");
  FStretch = aValue;
  LayoutChanged();
}

void TppCustomImage::SetDirectDraw(bool aValue) {
  FDirectDraw = aValue;
  LayoutChanged();
}

void TppCustomImage::SetAutoSize(bool aValue) {
  // The inherited setter must run first: PictureChanged reads GetAutoSize, and switching it on
  // then fits the component to its picture at once.
  TppCustomComponent::SetAutoSize(aValue);
  PictureChanged(this);
}

void TppCustomImage::SetTransparent(bool aValue) {
  TppCustomComponent::SetTransparent(aValue);
  LayoutChanged();
}

// A data image with a field shows the field's alias, or the bare field name while no pipeline is
// connected. Without a field, or for a plain image, the user name serves.
std::string TppCustomImage::GetCaption() {
  if (!IsDataAware() || GetDataField().empty()) return GetUserName();
  if (TppDataPipeline* pipeline = DataPipeline()) return pipeline->GetFieldAliasForName(GetDataField());
  return GetDataField();
}

void TppCustomImage::PositionInBand() {
  // Called for its effect: a data image loads the current record's picture here, so that
  // auto-sizing has settled the bounds before the inherited code places the component.
  GetPicture();
  TppCustomComponent::PositionInBand();
}

void TppCustomImage::ConvertFromVersion(int aVersion) {
  TppCustomComponent::ConvertFromVersion(aVersion);
  const TGraphic* graphic = FPicture->GetGraphic();
  // Templates up to version 4200 get direct drawing from the kind of picture: true for a metafile,
  // false for other graphics. Without a picture the value read from the template stands. The field
  // is set directly, which avoids the notifications of SetDirectDraw.
  if (aVersion <= 4200 && graphic && !graphic->Empty()) FDirectDraw = graphic->Is<TMetafile>();
}

void TppCustomImage::PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) {
  TppCustomComponent::PropertiesToDrawCommand(aDrawCommand);
  auto* image = dynamic_cast<TppDrawImage*>(aDrawCommand);
  if (!image) return;
  // PrintRect holds edges while the command wants a size: Left 1000 and Right 6000 give a width of
  // 5000.
  image->SetLeft(PrintRect.Left);
  image->SetTop(PrintRect.Top);
  image->SetWidth(PrintRect.Right - PrintRect.Left);
  image->SetHeight(PrintRect.Bottom - PrintRect.Top);
  image->SetStretch(FStretch);
  image->SetCenter(FCenter);
  image->SetMaintainAspectRatio(FMaintainAspectRatio);
  image->SetDirectDraw(FDirectDraw);
  image->SetTransparent(GetTransparent());
  // A component created without a name is given a unique one now, since otherwise the image name
  // below would be a bare number shared by other unnamed images.
  if (Name().empty()) {
    std::string name;
    GetUniqueChildName(this, name);
    SetName(name);
  }
  // With the name "Logo" and a count of 2 the image is called "Logo2"; the count moves on when the
  // picture or its layout changes during output.
  image->SetImageName(Name() + std::to_string(FPictureCount));
  image->SetPicture(FPicture.get());
}

// TppImage

TppImage::TppImage(TComponent* aOwner) : TppCustomImage(aOwner) {}

void TppImage::PictureChanged(TObject* aSender) {
  TppCustomImage::PictureChanged(aSender);
  // This picture belongs to the template, so replacing it is a change of the design. The data
  // image does not do this, because its picture changes with the records.
  if (!IsReadingOrLoading()) PropertyChanged();
}

// TppDBImage

TppDBImage::TppDBImage(TComponent* aOwner) : TppCustomImage(aOwner) {}

TPicture* TppDBImage::GetPicture() {
  // Each call loads again and may raise OnGetPicture; Picture() reads what is already held.
  LoadPicture();
  return Picture();
}

void TppDBImage::SetAutoDisplay(bool aValue) {
  if (aValue == FAutoDisplay) return;
  FAutoDisplay = aValue;
  // Switching off leaves the picture now held in place until the next load.
  if (aValue) LoadPicture();
}

void TppDBImage::SetGraphicType(const std::string& aValue) {
  // Unknown names are ignored without an error. The comparison with the present name is
  // case-sensitive, so "bitmap" does replace "Bitmap", though both find the same class.
  if (!ppGetGraphicClass(aValue) || aValue == FGraphicType) return;
  BeforePropertyChange("GraphicType");
  FGraphicType = aValue;
  // During loading DirectDraw has its own value in the template, which must not be overwritten
  // from the type.
  if (IsReadingOrLoading()) return;
  // Only the exact name switches on direct drawing: a metafile is played, not copied.
  StoreDirectDraw(aValue == "MetaFile");
  PropertyChanged();
  ResetReport();
}

void TppDBImage::SetDataField(const std::string& aValue) {
  // The field name must be stored before LoadPicture, which reads from it.
  TppCustomImage::SetDataField(aValue);
  LoadPicture();
  PropertyChanged();
}

void TppDBImage::Notify(TppCommunicator* aSender, TppOperationType aOperation) {
  TppCustomImage::Notify(aSender, aOperation);
  if (InState(TComponentStateItem::csDestroying) || aSender != DataPipeline()) return;
  if (aOperation != TppOperationType::opDestroyed && aOperation != TppOperationType::opDataChanged) return;
  // Refreshes the picture in the designer. During printing the picture is fetched by
  // PositionInBand, so loading on every data change would be wasted work.
  if (ReportDesigned() && !Printing()) LoadPicture();
}

std::string TppDBImage::GetDescription() const {
  return GetDataField().empty() ? GetUserName() : GetUserName() + ": " + GetDataField();
}

void TppDBImage::DoOnGetPicture() {
  TPicture* picture = Picture();
  // The component's own handler runs before the listeners, and both fill the same picture in
  // place, so a listener sees the handler's result and may replace it.
  if (OnGetPicture) OnGetPicture(this, picture);
  TObject* object = picture;
  SendEventNotifyWith(TppEventID::evOnGetPicture, object);
}

void TppDBImage::LoadPicture() {
  // Cleared before anything else, so a record without an image prints nothing instead of the
  // previous record's picture. This happens even when AutoDisplay then stops the load.
  Picture()->SetGraphic(nullptr);
  const bool supplied = static_cast<bool>(OnGetPicture) || HasEventNotify(TppEventID::evOnGetPicture);
  if (!FAutoDisplay && !supplied) return;
  // An event replaces the field completely and works with AutoDisplay off. LoadFieldPicture uses
  // the pipeline without a null test, so it is entered only after IsDataReady.
  if (supplied)
    DoOnGetPicture();
  else if (IsDataReady())
    LoadFieldPicture();
  NotifyChange();
}

void TppDBImage::LoadFieldPicture() {
  TppDataPipeline* pipeline = DataPipeline();
  TppDataType type = TppDataType::dtNotKnown;
  // A field whose type cannot be found stays dtNotKnown, which matches neither branch below and
  // leaves the picture empty.
  try {
    type = pipeline->GetFieldDataType(GetDataField());
  } catch (const std::exception&) {
  }
  if (type == TppDataType::dtBLOB || type == TppDataType::dtMemo || type == TppDataType::dtGraphic) {
    if (const TClassInfo* cls = ppGetGraphicClass(FGraphicType)) LoadBlob(*cls);
  } else if (type == TppDataType::dtString) {
    const Variant value = pipeline->GetFieldValue(GetDataField());
    if (value.IsNull()) return;
    const std::string fileName = value.AsString();
    std::error_code error;
    // The overload with an error code does not throw on a bad path; a missing file or a folder
    // name simply leaves the picture empty.
    if (!std::filesystem::is_regular_file(fileName, error)) return;
    try {
      Picture()->LoadFromFile(fileName);
    } catch (const Exception&) {
      // A file of an unknown kind or that cannot be decoded prints nothing.
      Picture()->SetGraphic(nullptr);
    }
  }
}

void TppDBImage::LoadBlob(const TClassInfo& aClass) {
  try {
    // The pipeline's picture conversion hands back the BLOB field itself, so a
    // bitmap is read from the field's bytes like any other format.
    std::string bytes;
    DataPipeline()->GetFieldAsStream(GetDataField(), bytes);
    if (bytes.empty()) return;
    // The temporary graphic belongs to this pointer and dies at the end of the try block, so
    // SetGraphic must not hold on to the pointer it is given.
    std::unique_ptr<TObject> created(aClass.Create(nullptr));
    auto* graphic = dynamic_cast<TGraphic*>(created.get());
    if (!graphic) return;
    std::istringstream stream(bytes);
    graphic->LoadFromStream(stream);
    Picture()->SetGraphic(graphic);
  } catch (const Exception&) {
    // Bytes that do not fit the chosen format leave no picture. While printing they also abort the
    // report with an error, unlike an unreadable picture file, whereas the designer just shows
    // nothing.
    Picture()->SetGraphic(nullptr);
    TppCustomReport* report = GetReport();
    if (report && Printing()) report->AbortOnError(EPrintError(ppLoadStr(290)));
  }
}

void TppDBImage::PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) {
  // The inherited method must run first, since it sets an image name built from the component name
  // and counter. That name is replaced here because the picture comes from the data, and a fresh
  // GUID sets each draw command's image apart.
  TppCustomImage::PropertiesToDrawCommand(aDrawCommand);
  auto* image = dynamic_cast<TppDrawImage*>(aDrawCommand);
  if (image) image->SetImageName("ppImage" + NewGuidText());
}
