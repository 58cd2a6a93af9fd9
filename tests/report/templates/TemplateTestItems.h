#pragma once
#include <stdexcept>
#include <string>

#include "platform/core/Component.h"

// A small streamable component: two plain properties and one that can be
// made to fail while it is written.
class TTplItem : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TTplItem(TComponent* aOwner) : TComponent(aOwner) {}
  std::string Caption;
  int32_t Width = 0;
  bool FailWriting = false;
  std::string Trap() const {
    if (FailWriting) throw std::runtime_error("disk gone");
    return {};
  }
  void SetTrap(const std::string&) {}
};
