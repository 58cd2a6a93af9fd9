#pragma once
#include "platform/core/CodePage.h"

// Runs a test body under another active code page and puts the previous one back.
class TCodePageScope {
public:
  explicit TCodePageScope(int codePage) : FSaved(ActiveCodePage()) { SetActiveCodePage(codePage); }
  ~TCodePageScope() { SetActiveCodePage(FSaved); }
  TCodePageScope(const TCodePageScope&) = delete;
  TCodePageScope& operator=(const TCodePageScope&) = delete;

private:
  int FSaved;
};
