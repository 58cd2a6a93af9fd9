#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Method.h"
#include "platform/core/Streams.h"
#include "platform/core/StringList.h"
#include "platform/richedit/RichEdit.h"
#include "report/components/ppCtrls.h"
#include "report/components/ppStrtch.h"

// Formatted text (RTF) that grows with its content: kept in an off-screen rich-edit control,
// it takes the whole lines that fit down to its layout limit and continues on the next page;
// each page's draw command carries the whole RTF and that page's character range.
class TppCustomRichText : public TppStretchable {
  DECLARE_CLASSINFO()
public:
  explicit TppCustomRichText(TComponent* aOwner = nullptr);
  ~TppCustomRichText() override;
  bool IsStretching() const override { return GetStretch(); }

  static constexpr int CacheRecordBytes = 20;

  // The RTF as last saved from or loaded into the control; empty when the control has no text.
  virtual std::string GetRichText();
  virtual void DoOnMailMerge();
  virtual TMemoryStream* GetRichTextStream();
  virtual void UpdateRichText() {}
  virtual void MergeFieldTags();
  virtual void MergeDBTextTags();
  // Loads the bytes (up to a zero byte): RTF, else plain text.
  virtual void SetRichText(const std::string& aValue);
  virtual void SetRichTextStrings(const TStrings* aLines);

  void LoadFromRTFStream(TStream& aStream);
  void LoadFromFile(const std::string& aFileName);
  void SaveToFile(const std::string& aFileName);
  void SaveToRTFStream(TStream& aStream);
  // Searches the control's text: the position or -1.
  int32_t FindText(const std::string& aSearchStr, int32_t aStartPos, int32_t aLength, bool aWholeWord,
                   bool aMatchCase) const;
  std::string PlainText() const { return FControl->PlainText(); }
  TRichEdit& Control() const { return *FControl; }
  int32_t GetSelStart() const { return FControl->GetSelStart(); }
  void SetSelStart(int32_t aValue) { FControl->SetSelStart(aValue); }
  int32_t GetSelLength() const { return FControl->GetSelLength(); }
  void SetSelLength(int32_t aValue) { FControl->SetSelLength(aValue); }
  std::string GetSelText() const { return FControl->GetSelText(); }
  void SetSelText(const std::string& aValue) { FControl->SetSelText(aValue); }
  int32_t GetStartCharPos() const { return FStartCharPos; }
  int32_t GetEndCharPos() const { return FEndCharPos; }

  void CalcContent() override;
  void PropertiesToDrawCommand(TppCustomDrawCommand* aDrawCommand) override;
  void SaveToCache(int aPageNo) override;
  void RestoreFromCache(int aPageNo) override;
  void BoundsChanged() override;
  void ResetValue() override;
  bool HasFont() const override { return true; }

protected:
  // Replaces <FIELD> tags of the report's pipeline, then the data-text tags, then DoOnMailMerge.
  void MergeFields();
  // The control's content saved into the stream, position 0.
  void SaveControlToStream();
  void LoadControl(const std::string& aBytes);
  bool Printing() const;

private:
  // Replaces the text from aStart to aEnd (inclusive) with a value inserted as text.
  void ReplaceTag(int32_t aStart, int32_t aEnd, const std::string& aValue);
  // The printer's resolution, or the screen's without a printer.
  TPoint PrinterResolution() const;

  std::unique_ptr<TRichEdit> FControl;
  TMemoryStream FRichTextStream;
  int32_t FStartCharPos = -1;
  int32_t FEndCharPos = -1;
};

// Rich text stored in the template, with optional mail merge of <<field>> tags.
class TppRichText : public TppCustomRichText {
  DECLARE_CLASSINFO()
public:
  explicit TppRichText(TComponent* aOwner = nullptr);

  TMemoryStream* GetRichTextStream() override;
  void UpdateRichText() override;
  void MergeFieldTags() override;
  void DoOnMailMerge() override;
  void SetRichTextStrings(const TStrings* aLines) override;
  void StartOfReport() override;
  void EventNotify(TppCommunicator* aSender, TppEventID aEventID, TraParamList* aParams) override;
  // The unmerged text back into the control.
  void RestoreMergeSource();

  // The published RTF: the control's text saved, or read from a template.
  std::string RichTextValue() const { return Control().TextLength() > 0 ? Control().SaveToString() : std::string(); }
  void SetRichTextValue(const std::string& aValue) { SetRichText(aValue); }
  bool GetMailMerge() const { return FMailMerge; }
  void SetMailMerge(bool aValue) { FMailMerge = aValue; }

  TNotifyEvent OnMailMerge;

private:
  bool FMailMerge = false;
  std::string FMergeSource;  // the text before merging, kept while MailMerge is on
  bool FHasMergeSource = false;
  bool FMerged = false;  // the control holds the text merged for the current record
};

// Rich text read from a data field, or supplied by OnGetRichText.
class TppDBRichText : public TppCustomRichText {
  DECLARE_CLASSINFO()
public:
  explicit TppDBRichText(TComponent* aOwner = nullptr);

  TMemoryStream* GetRichTextStream() override;
  void UpdateRichText() override;
  void SetDataField(const std::string& aValue) override;
  bool IsDataAware() const override { return true; }
  void Notify(TppCommunicator* aSender, TppOperationType aOperation) override;

  bool GetAutoDisplay() const { return FAutoDisplay; }
  void SetAutoDisplay(bool aValue);

  TppGetTextEvent OnGetRichText;

private:
  bool FAutoDisplay = true;
};

// One parsed data-text tag.
struct TppMergeInfo {
  std::string DataPipeline, DisplayFormat, FieldName;
};
// Parses "<DBTEXT DATAPIPELINE='..' DISPLAYFORMAT='..'>Field</DBTEXT>".
TppMergeInfo ppParseMergeTag(const std::string& aTag);
