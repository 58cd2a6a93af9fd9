#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Persistent.h"
#include "platform/db/DB.h"
#include "platform/graphics/Graphics.h"
#include "platform/richedit/RichEdit.h"

// The control's selection attributes as the class library offers them: objects
// whose properties read the control's formats and write them back, so that a
// change is a change of the control.

// The character attributes of the selection's first character; a write changes
// the selected characters (none without a selection).
class TTextAttributes : public TPersistent {
  DECLARE_CLASSINFO()
public:
  explicit TTextAttributes(TRichEdit* aControl = nullptr) : FControl(aControl) {}
  void SetControl(TRichEdit* aControl) { FControl = aControl; }

  int32_t GetCharset() const { return Format().Charset; }
  void SetCharset(int32_t aValue);
  TColor GetColor() const { return Format().Color; }
  void SetColor(TColor aValue);
  std::string GetName() const { return Format().FaceName; }
  void SetName(const std::string& aValue);
  // Points.
  int32_t GetSize() const { return Format().SizeHalfPoints / 2; }
  void SetSize(int32_t aValue);
  TFontStyles GetStyle() const;
  void SetStyle(TFontStyles aValue);

private:
  TRichCharFormat Format() const { return FControl ? FControl->GetSelAttributes() : TRichCharFormat{}; }
  template <class F>
  void Change(F aChange);

  TRichEdit* FControl;
};

PUBLISHED_ENUM(TNumberingStyle, nsNone, nsBullet);

// The paragraph attributes of the selection's first paragraph, written into
// every paragraph the selection touches (the caret's without one); indents in
// points: FirstIndent is the first line's from the margin, LeftIndent the
// other lines' from the first line's.
class TParaAttributes : public TPersistent {
  DECLARE_CLASSINFO()
public:
  explicit TParaAttributes(TRichEdit* aControl = nullptr) : FControl(aControl) {}
  void SetControl(TRichEdit* aControl) { FControl = aControl; }

  // Justified paragraphs read as left-justified.
  TAlignment GetAlignment() const;
  void SetAlignment(TAlignment aValue);
  int32_t GetFirstIndent() const;
  void SetFirstIndent(int32_t aValue);
  int32_t GetLeftIndent() const;
  void SetLeftIndent(int32_t aValue);
  int32_t GetRightIndent() const;
  void SetRightIndent(int32_t aValue);
  // A bullet goes in front of each paragraph's text and out again; the selection stays on its
  // characters.
  TNumberingStyle GetNumbering() const;
  void SetNumbering(TNumberingStyle aValue);
  // Tab stops in points, at most MaxTabStops: a stop beyond the count reads 0; setting one
  // beyond it makes it the last. An index outside [0, MaxTabStops) raises EListError.
  static constexpr int32_t MaxTabStops = 32;
  int32_t GetTab(int32_t aIndex) const;
  void SetTab(int32_t aIndex, int32_t aValue);
  int32_t GetTabCount() const { return static_cast<int32_t>(Format().Tabs.size()); }
  // New stops are at 0.
  void SetTabCount(int32_t aValue);

private:
  TRichParaFormat Format() const { return FControl ? FControl->GetParagraph() : TRichParaFormat{}; }
  template <class F>
  void Change(F aChange);

  TRichEdit* FControl;
};
