/*
 * Connects a report, the screen device that draws its pages and the window that shows them.
 * SetReport registers the device with the report's publisher; pages, status and job changes come
 * back through PageReceived, StatusChanged and the device's job events, and are passed on as
 * events and through FNotifier. FReady and FPainting together decide in CanDraw whether a changed
 * setting redraws at once or is merely stored. The scroll position depends on the bitmap's size,
 * so it is adjusted after each drawing and before the repaint.
 */
#include "report/devices/ppViewer.h"

#include <algorithm>

#include "report/page/ppPublisher.h"
#include "report/model/ppProducer.h"

IMPLEMENT_CLASSINFO(TppViewer, (TClassInfo::Define<TppViewer, TComponent>("TppViewer")
                                    .Property("PageColor", &TppViewer::GetPageColor, &TppViewer::SetPageColor)
                                    .Idents(&ColorToIdent, &IdentToColor)
                                    .Property("ZoomPercentage", &TppViewer::GetZoomPercentage, &TppViewer::SetZoomPercentage)
                                    .Default(100)
                                    .Property("ZoomSetting", &TppViewer::GetZoomSetting, &TppViewer::SetZoomSetting)
                                    .Event("OnPageChange", &TppViewer::OnPageChange)
                                    .Event("OnPrintStateChange", &TppViewer::OnPrintStateChange)
                                    .Event("OnStatusChange", &TppViewer::OnStatusChange)))

TppViewer::TppViewer(TComponent* aOwner) : TComponent(aOwner), FNotifier(std::make_unique<TppCommunicator>()) {
  FScreenDevice = CreateScreenDevice();
  FScreenDevice->OnStartJob = TNotifyEvent(this, &TppViewer::DeviceStartJob);
  FScreenDevice->OnEndJob = TNotifyEvent(this, &TppViewer::DeviceJobChanged);
  FScreenDevice->OnCancelJob = TNotifyEvent(this, &TppViewer::DeviceJobChanged);
}

TppViewer::~TppViewer() {
  // Set first, so that a Notification arriving during teardown does not refresh a viewer that is
  // going away.
  FDestroying = true;
  FScreenDevice->SetPublisher(nullptr);
  // Deleted in the body, while FNotifier and the other members still exist for any last call from
  // the device.
  delete FScreenDevice;
}

TppScreenDevice* TppViewer::CreateScreenDevice() { return new TppScreenDevice(this); }

void TppViewer::Send(TppEventID aEventID) { FNotifier->SendEventNotify(FNotifier.get(), aEventID, nullptr); }

void TppViewer::Repaint() {
  if (OnRepaint) OnRepaint(this);
}

void TppViewer::SetPageColor(TColor aValue) {
  FPageColor = aValue;
  if (CanDraw()) Redisplay();
}

void TppViewer::SetReport(TppProducer* aReport) {
  // The old report must be released before the pointer is replaced. A null aReport leaves the
  // device without a publisher.
  if (FReport) FReport->RemoveFreeNotification(this);
  FReport = aReport;
  if (aReport) aReport->FreeNotification(this);
  FScreenDevice->SetPublisher(aReport ? aReport->Publisher() : nullptr);
  if (aReport) {
    aReport->AddEventNotify(FScreenDevice);
    FScreenDevice->CurrentPage()->GetPrinterSetup()->Assign(aReport->GetPrinterSetup());
  }
}

void TppViewer::SetZoomPercentage(int32_t aValue) {
  // Values outside 25 to 250 are pulled to the nearer end: 10 becomes 25 and 400 becomes 250.
  // Setting a percentage also switches the zoom mode to zsPercentage.
  FZoomPercentage = std::clamp(aValue, 25, 250);
  SetZoomSetting(TppZoomSettingType::zsPercentage);
}

void TppViewer::SetZoomSetting(TppZoomSettingType aValue) {
  FZoomSetting = aValue;
  // During loading, or before drawing is possible, the setting is stored without a redraw.
  if (ComponentState().Contains(TComponentStateItem::csReading) || !CanDraw()) return;
  // Must be set before Redisplay, whose UpdateScrollBars uses it up and returns the view to the
  // top left corner.
  FResetScrollPositions = true;
  Redisplay();
}

// Drawing comes first because the new bitmap's size sets the scroll limits, and the window must
// repaint with a position that fits them.
void TppViewer::Redisplay() {
  FScreenDevice->DrawCurrentPage();
  UpdateScrollBars();
  Repaint();
}

void TppViewer::SetClientSize(int32_t aWidth, int32_t aHeight) {
  if (aWidth == FClientWidth && aHeight == FClientHeight) return;
  // At least 1 pixel each way, so that no later calculation meets an empty area.
  FClientWidth = std::max(aWidth, 1);
  FClientHeight = std::max(aHeight, 1);
  if (FDestroying || !CanDraw()) return;
  Redisplay();
  if (OnPageChange) OnPageChange(this);
  Send(TppEventID::evViewerPageChange);
}

void TppViewer::UpdateScrollBars() {
  if (FResetScrollPositions) {
    FScrollPosition = TPoint{0, 0};
    FResetScrollPositions = false;
  }
  // Even without a reset the old position is set again, as the bitmap may have shrunk.
  SetScrollPosition(FScrollPosition);
}

void TppViewer::SetScrollPosition(TPoint aValue) {
  const TBitmap& bitmap = FScreenDevice->GetBitmap();
  // A bitmap 1000 pixels high in a client area of 400 scrolls from 0 to 600; one smaller than the
  // area stays at 0. Nothing is repainted here, so callers do that themselves.
  const int32_t maxX = std::max(0, bitmap.GetWidth() - FClientWidth);
  const int32_t maxY = std::max(0, bitmap.GetHeight() - FClientHeight);
  FScrollPosition = TPoint{std::clamp(aValue.X, 0, maxX), std::clamp(aValue.Y, 0, maxY)};
}

// Moves by one client area and may overshoot; SetScrollPosition pulls it back. With a limit of 600
// and a height of 400, page down from 500 aims at 900 and ends at 600.
void TppViewer::Scroll(TppScrollKind aKind) {
  TPoint p = FScrollPosition;
  switch (aKind) {
    case TppScrollKind::skPageUp: p.Y -= FClientHeight; break;
    case TppScrollKind::skPageDown: p.Y += FClientHeight; break;
    case TppScrollKind::skPageLeft: p.X -= FClientWidth; break;
    case TppScrollKind::skPageRight: p.X += FClientWidth; break;
  }
  SetScrollPosition(p);
  Repaint();
}

// Resets the device and tells the listeners, but asks for no pages; RegenerateReport does that
// afterwards.
void TppViewer::Refresh() {
  if (FReport) FScreenDevice->CurrentPage()->GetPrinterSetup()->Assign(FReport->GetPrinterSetup());
  FScreenDevice->Reset();
  Send(TppEventID::evViewerReset);
  if (OnReset) OnReset(this);
}

void TppViewer::RegenerateReport() {
  if (FScreenDevice->GetBusy() || !FScreenDevice->GetPublisher()) return;
  // Keeps CanDraw false while publisher and device are being reset, so a handler that changes the
  // zoom or page colour does not draw a half-reset page. It must be true again on every way out,
  // and before RequestPages.
  FReady = false;
  try {
    FScreenDevice->GetPublisher()->Reset();
    Refresh();
  } catch (...) {
    FReady = true;
    throw;
  }
  FReady = true;
  FScreenDevice->RequestPages();
}

void TppViewer::Print() {
  if (FScreenDevice->GetBusy() || !FReport) return;
  TppPublisher* publisher = FScreenDevice->GetPublisher();
  // Taken off the publisher so that the printed pages do not also run into the preview; restore
  // puts it back.
  FScreenDevice->SetPublisher(nullptr);
  // With no page shown yet the number is 0, and page 1 is used instead.
  FReport->SetCurrentPage(CurrentPageNo() > 0 ? CurrentPageNo() : 1);
  const std::string deviceType = FReport->GetDeviceType();
  const bool autoSearch = FReport->GetShowAutoSearchDialog();
  TppPrinterSetup before(nullptr);
  before.Assign(FReport->GetPrinterSetup());
  FReport->SetShowAutoSearchDialog(false);
  FReport->SetDeviceType("Printer");
  // Runs after success and after an exception alike, since the report must not keep the printer as
  // its device or lose its search dialog setting.
  auto restore = [&] {
    FReport->SetDeviceType(deviceType);
    FReport->SetShowAutoSearchDialog(autoSearch);
    FScreenDevice->SetPublisher(publisher);
  };
  try {
    FReport->Print();
  } catch (...) {
    restore();
    throw;
  }
  restore();
  // The printer dialog may have changed the paper: the preview follows it.
  if (!before.IsEqual(*FReport->GetPrinterSetup())) FScreenDevice->RequestPages();
}

void TppViewer::GotoPage(int32_t aPageNo) { FScreenDevice->GotoPage(aPageNo); }
void TppViewer::GotoFirstPage() { FScreenDevice->GotoFirstPage(); }
void TppViewer::GotoLastPage() { FScreenDevice->GotoLastPage(); }

void TppViewer::NextPage() {
  const TppPage* page = CurrentPage();
  // A page count of 0 sets no limit and the request goes ahead; on page 5 of 5 nothing happens.
  if (page->GetAbsolutePageCount() > 0 && page->GetAbsolutePageNo() >= page->GetAbsolutePageCount()) return;
  GotoPage(CurrentPageNo() + 1);
}

void TppViewer::PriorPage() {
  if (CurrentPageNo() <= 1) return;
  GotoPage(CurrentPageNo() - 1);
}

void TppViewer::Cancel() { FScreenDevice->CancelReport(); }

bool TppViewer::IsOverClickable(int32_t aX, int32_t aY) const {
  return FScreenDevice->FindClickableCommand(aX, aY) != nullptr;
}

void TppViewer::ClickAt(int32_t aX, int32_t aY) {
  // Sent for every click, whether or not it hits a command.
  Send(TppEventID::evViewerMouseDown);
  TppDrawCommand* command = FScreenDevice->FindClickableCommand(aX, aY);
  if (!command) return;
  command->Click();
  if (!command->GetRedrawPage()) return;
  // Cleared before the request, so one click redraws once; the command is not touched after
  // RequestPages, which may replace the page's contents.
  command->SetRedrawPage(false);
  // Asks for the current page alone.
  FScreenDevice->GetPageRequest()->SetPageSetting(TppPageSettingType::psSinglePage);
  FScreenDevice->GetPageRequest()->SetPageRequested(CurrentPageNo());
  FScreenDevice->RequestPages();
}

void TppViewer::PageReceived() {
  UpdateScrollBars();
  Repaint();
  if (OnPageChange) OnPageChange(this);
  Send(TppEventID::evViewerPageChange);
}

void TppViewer::StatusChanged() {
  if (OnStatusChange) OnStatusChange(this);
  Send(TppEventID::evViewerStatusChange);
}

void TppViewer::Notification(TComponent* aComponent, TOperation aOperation) {
  TComponent::Notification(aComponent, aOperation);
  if (aOperation != TOperation::opRemove || aComponent != FReport || FDestroying) return;
  FScreenDevice->SetPublisher(nullptr);
  // Must come before Refresh, which would otherwise read the printer setup of a report being
  // destroyed.
  FReport = nullptr;
  Refresh();
}

void TppViewer::DeviceStartJob(TObject* aSender) {
  // Set before the handlers run, so they already find CanDraw true unless the window is painting.
  FReady = true;
  DeviceJobChanged(aSender);
}

void TppViewer::DeviceJobChanged(TObject*) {
  Repaint();
  if (OnPrintStateChange) OnPrintStateChange(this);
  Send(TppEventID::evViewerPrintStateChange);
}
