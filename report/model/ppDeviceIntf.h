#pragma once
#include <cstdint>

class TObject;
class TppDevice;
class TppPageRequest;
class TppPublisher;

// What the producer asks of the devices it makes from their registered classes; the device base answers it.
class IppDevice {
public:
  virtual ~IppDevice() = default;
  // The device itself, as the producer hands it out.
  virtual TppDevice* Device() = 0;
  virtual void SetActive(bool aValue) = 0;
  virtual void SetCancelDialog(TObject* aDialog) = 0;
  virtual void SetLanguageIndex(int32_t aValue) = 0;
  virtual void SetPageRequest(const TppPageRequest* aRequest) = 0;
  virtual void SetPublisher(TppPublisher* aPublisher) = 0;
};
