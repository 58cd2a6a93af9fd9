// Rich text as the export writers take it in: the RTF converted to HTML and XHTML, and merged into
// an RTF document, both as given and as the rich-text access writes it again. What the access
// writes always merges into balanced groups.
#include <cstdint>
#include <string>

#include "export/RTFFormat.h"
#include "export/RTFToHTML.h"
#include "platform/core/Exception.h"
#include "platform/richedit/RichEdit.h"

namespace {

class TGivenRichText : public TExtraCustomRichEdit {
public:
  explicit TGivenRichText(std::string aRTF) : TExtraCustomRichEdit(nullptr), FRTF(std::move(aRTF)) {}
  void PlainText(std::string& S) override { S.clear(); }
  void RTFText(std::string& S) override { S = FRTF; }

private:
  std::string FRTF;
};

bool Balanced(const std::string& aRTF) {
  int depth = 0;
  for (size_t i = 0; i < aRTF.size(); ++i) {
    if (aRTF[i] == '\\') ++i;
    else if (aRTF[i] == '{') ++depth;
    else if (aRTF[i] == '}' && --depth < 0) return false;
  }
  return depth == 0;
}

// The merged fragment; aMustBalance traps when its groups do not close.
void Convert(const std::string& aRTF, bool aMustBalance) {
  try {
    RTFToHTML(aRTF, true);
    RTFToHTML(aRTF, false);
    TRTFFormat writer;
    TReportRichTextItem item;
    item.RichEdit = std::make_unique<TGivenRichText>(aRTF);
    if (aMustBalance && !Balanced(writer.MergeRichText(item))) __builtin_trap();
    writer.MergeRichText(item);
  } catch (const Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  Convert(input, false);
  try {
    TRichEdit edit;
    edit.LoadFromString(input);
    Convert(edit.SaveToString(), true);
  } catch (const Exception&) {
  }
  return 0;
}
