#pragma once
#include <memory>

#include "report/model/ppForms.h"

class TppViewer;
class QWidget;
class TPreviewWindow;

// The preview form in a window: a page viewer with a toolbar for navigation,
// zoom and printing, and a status line. A modal run lasts until the window closes.
class TppQtPreviewer : public TppCustomPreviewer {
  DECLARE_CLASSINFO()
public:
  explicit TppQtPreviewer(TComponent* aOwner = nullptr);
  ~TppQtPreviewer() override;

  void SetZoomSetting(TppZoomSettingType aValue) override;
  void SetZoomPercentage(int aValue) override;
  void Show() override;
  TModalResult ShowModal() override;
  void Close() override;

  TppViewer& Viewer() { return *FViewer; }
  QWidget& Window();

protected:
  void ReportAssigned() override;

private:
  TppViewer* FViewer;  // owned as a component of the form
  std::unique_ptr<TPreviewWindow> FWindow;
};
