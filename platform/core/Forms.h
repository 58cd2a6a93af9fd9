#pragma once
#include "platform/core/Component.h"

// The class library's form as far as code without windows knows it: a
// component that ends a modal run with a result.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;

class TCustomForm : public TComponent {
  DECLARE_CLASSINFO()
public:
  using TComponent::TComponent;

  TModalResult ModalResult() const { return FModalResult; }
  // Setting a result ends a modal run.
  void SetModalResult(TModalResult aValue) { FModalResult = aValue; }

private:
  TModalResult FModalResult = mrNone;
};
