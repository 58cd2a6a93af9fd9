#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/core/Method.h"
#include "platform/graphics/Picture.h"
#include "report/components/ppCtrls.h"

// The graphic formats a data image can read from a BLOB field, by name
// (case-insensitive): "Bitmap", "Icon", "MetaFile", and "GIF"/"JPEG" when
// classes "TGIFImage"/"TJPEGImage" are in the class registry.
struct TppGraphicTypeLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using TppGraphicTypes = std::map<std::string, const TClassInfo*, TppGraphicTypeLess>;
const TppGraphicTypes& ppGetGraphicTypes();
// Replaces the class of an existing name, else adds the name.
void ppRegisterGraphicType(const std::string& aName, const TClassInfo& aClass);
// None when the name is not registered.
const TClassInfo* ppGetGraphicClass(const std::string& aName);

using TppPictureEvent = TEvent<void(TObject* Sender, TPicture* aPicture)>;

// A component printing a picture: passes the layout options to the image
// draw command and names every distinct picture for the devices.
class TppCustomImage : public TppCustomComponent {
  DECLARE_CLASSINFO()
public:
  explicit TppCustomImage(TComponent* aOwner = nullptr);
  ~TppCustomImage() override;

  virtual void PictureChanged(TObject* aSender);
  // The picture to print (a data image loads it first).
  virtual TPicture* GetPicture() { return FPicture.get(); }
  virtual void SetPicture(const TPicture* aValue);

  // The picture as held, without loading (streams, tests).
  TPicture* Picture() const { return FPicture.get(); }

  std::string GetCaption() override;
  void PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) override;
  void SetAutoSize(bool aValue) override;
  void SetTransparent(bool aValue) override;
  bool HasColor() const override { return false; }
  bool HasFont() const override { return false; }
  void ConvertFromVersion(int aVersion) override;
  void PositionInBand() override;

  bool GetCenter() const { return FCenter; }
  void SetCenter(bool aValue);
  bool GetDirectDraw() const { return FDirectDraw; }
  void SetDirectDraw(bool aValue);
  bool GetMaintainAspectRatio() const { return FMaintainAspectRatio; }
  void SetMaintainAspectRatio(bool aValue);
  bool GetStretch() const { return FStretch; }
  void SetStretch(bool aValue);

protected:
  void StoreDirectDraw(bool aValue) { FDirectDraw = aValue; }

private:
  void LayoutChanged();

  std::unique_ptr<TPicture> FPicture;
  bool FCenter = true;
  bool FDirectDraw = false;
  bool FMaintainAspectRatio = false;
  bool FStretch = false;
  int FPictureCount = 0;
};

// A picture stored in the template.
class TppImage : public TppCustomImage {
  DECLARE_CLASSINFO()
public:
  explicit TppImage(TComponent* aOwner = nullptr);

  void PictureChanged(TObject* aSender) override;
};

// A picture read from a data field (a BLOB in the format named by
// GraphicType, or a string naming a picture file), or supplied by OnGetPicture.
class TppDBImage : public TppCustomImage {
  DECLARE_CLASSINFO()
public:
  explicit TppDBImage(TComponent* aOwner = nullptr);

  virtual void LoadPicture();

  TPicture* GetPicture() override;
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;
  std::string GetDescription() const override;
  void PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) override;
  void SetDataField(const std::string& aValue) override;
  bool IsDataAware() const override { return true; }

  bool GetAutoDisplay() const { return FAutoDisplay; }
  void SetAutoDisplay(bool aValue);
  const std::string& GetGraphicType() const { return FGraphicType; }
  void SetGraphicType(const std::string& aValue);

  TppPictureEvent OnGetPicture;

private:
  void DoOnGetPicture();
  void LoadFieldPicture();
  void LoadBlob(const TClassInfo& aClass);

  bool FAutoDisplay = true;
  std::string FGraphicType = "Bitmap";
};
