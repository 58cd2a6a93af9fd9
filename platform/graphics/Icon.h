#pragma once
#include <memory>
#include <string>

#include "platform/graphics/Graphic.h"

struct _cairo_surface;

// A Windows icon: the largest image of the file, with its transparency, drawn stretched.
class TIcon : public TGraphic {
  DECLARE_CLASSINFO()
public:
  TIcon();
  TIcon(const TIcon& other);
  ~TIcon() override;
  TIcon& operator=(const TIcon&) = delete;
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TIcon>(*this); }
  using TPersistent::Assign;
  void Assign(const TPersistent* source) override;

  bool Empty() const override { return FImage == nullptr; }
  int32_t GetWidth() const override { return FWidth; }
  int32_t GetHeight() const override { return FHeight; }
  void SetWidth(int32_t) override;
  void SetHeight(int32_t) override;

  // Raises EInvalidGraphic "Icon image is not valid" for anything else.
  void LoadFromStream(std::istream& stream) override;
  void SaveToStream(std::ostream& stream) const override;

protected:
  bool DataHasLength() const override { return false; }
  void Draw(TCanvas& canvas, const TRect& rect) override;

private:
  std::string FData;  // the file as read, written back unchanged
  _cairo_surface* FImage = nullptr;
  int32_t FWidth = 0, FHeight = 0;
  void Decode();
};
