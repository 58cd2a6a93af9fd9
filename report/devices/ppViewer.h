#pragma once
#include <memory>

#include "platform/graphics/Graphics.h"
#include "report/model/ppPrinterSetup.h"
#include "report/devices/ppScreenDevice.h"
#include "report/model/ppCommunicator.h"
#include "report/model/ppSettings.h"

class TppProducer;

PUBLISHED_ENUM(TppScrollKind, skPageUp, skPageDown, skPageLeft, skPageRight);

// Shows a report's pages: owns a screen device registered with the report's
// publisher and offers navigation, zoom and printing. It knows no window
// system: the window hosting it gives it its client size, paints the device's
// bitmap at the scroll position and repaints when OnRepaint is raised.
class TppViewer : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TppViewer(TComponent* aOwner = nullptr);
  ~TppViewer() override;

  TColor GetColor() const { return FColor; }
  void SetColor(TColor aValue) { FColor = aValue; }
  TColor GetPageColor() const { return FPageColor; }
  void SetPageColor(TColor aValue);
  TppProducer* GetReport() const { return FReport; }
  void SetReport(TppProducer* aReport);
  int32_t GetZoomPercentage() const { return FZoomPercentage; }
  void SetZoomPercentage(int32_t aValue);
  TppZoomSettingType GetZoomSetting() const { return FZoomSetting; }
  void SetZoomSetting(TppZoomSettingType aValue);

  // The area the page is shown in, in screen pixels; a change redraws the page.
  int32_t GetClientWidth() const { return FClientWidth; }
  int32_t GetClientHeight() const { return FClientHeight; }
  void SetClientSize(int32_t aWidth, int32_t aHeight);
  TPoint GetScrollPosition() const { return FScrollPosition; }
  void SetScrollPosition(TPoint aValue);
  void Scroll(TppScrollKind aKind);

  void Refresh();
  // Draws the page shown again, as after a change of what the screen device marks.
  void Redisplay();
  void RegenerateReport();
  void Print();
  void GotoPage(int32_t aPageNo);
  void GotoFirstPage();
  void GotoLastPage();
  void NextPage();
  void PriorPage();
  void Cancel();
  // A mouse click at a point of the bitmap.
  void ClickAt(int32_t aX, int32_t aY);
  bool IsOverClickable(int32_t aX, int32_t aY) const;

  int32_t CurrentPageNo() const { return FScreenDevice->CurrentPageNo(); }
  TppPage* CurrentPage() const { return FScreenDevice->CurrentPage(); }
  int32_t CalculatedZoom() const { return FScreenDevice->GetZoomPercentage(); }
  const std::string& Status() const { return FScreenDevice->GetStatus(); }
  bool Busy() const { return FScreenDevice->GetBusy(); }
  TppScreenDevice* ScreenDevice() const { return FScreenDevice; }
  // Sends the viewer's report events (94 to 97, 129) to its listeners.
  TppCommunicator* Notifier() const { return FNotifier.get(); }
  bool CanDraw() const { return FReady && !FPainting; }
  bool Painting() const { return FPainting; }
  void SetPainting(bool aValue) { FPainting = aValue; }

  // Told by the screen device.
  void PageReceived();
  void StatusChanged();
  // Raises OnRepaint, when one is assigned.
  void Repaint();
  bool Destroying() const { return FDestroying; }

  TNotifyEvent OnPageChange;
  TNotifyEvent OnPrintStateChange;
  TNotifyEvent OnStatusChange;
  TNotifyEvent OnReset;
  // The window must show the bitmap again (the bitmap or its size changed).
  TNotifyEvent OnRepaint;

protected:
  virtual TppScreenDevice* CreateScreenDevice();
  // A report destroyed under the viewer is forgotten and the view reset.
  void Notification(TComponent* aComponent, TOperation aOperation) override;

private:
  void Send(TppEventID aEventID);
  void UpdateScrollBars();
  void DeviceStartJob(TObject*);
  void DeviceJobChanged(TObject*);

  TColor FColor = clBtnShadow;
  TColor FPageColor = clWindow;
  TppProducer* FReport = nullptr;
  int32_t FZoomPercentage = 100;
  TppZoomSettingType FZoomSetting = TppZoomSettingType::zsWholePage;
  int32_t FClientWidth = 320;
  int32_t FClientHeight = 120;
  TPoint FScrollPosition{0, 0};
  bool FResetScrollPositions = true;
  bool FReady = false;
  bool FPainting = false;
  bool FDestroying = false;
  TppScreenDevice* FScreenDevice = nullptr;
  std::unique_ptr<TppCommunicator> FNotifier;
  // While printing from the viewer.
  std::string FSavedDeviceType;
  std::unique_ptr<TppPrinterSetup> FSavedPrinterSetup;
  bool FSavedAutoSearch = false;
};
