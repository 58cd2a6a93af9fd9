#pragma once
#include <cstdint>
#include <string>

#include "platform/core/StringList.h"
#include "platform/richedit/RichEdit.h"

// The control's lines as a string list: one entry per paragraph, read from and
// written into the control's text, so that a change through the list is a change
// of the control. Edited lines take the format of the text they replace.
class TRichEditStrings : public TStrings {
public:
  explicit TRichEditStrings(TRichEdit* aControl = nullptr) : FControl(aControl) {}
  void SetControl(TRichEdit* aControl) { FControl = aControl; }

  int Count() const override;
  std::string Get(int index) const override;
  void Put(int index, const std::string& s) override;
  void Insert(int index, const std::string& s) override;
  void Delete(int index) override;
  void Clear() override;

private:
  struct TLine {
    int32_t Start, Length;
  };
  // Paragraph `index` without its end; the list index error when there is none.
  TLine Line(int index) const;
  bool EndsWithParagraph() const;
  TRichDocument& Document() const { return FControl->Document(); }

  TRichEdit* FControl;
};
