#pragma once
#include <memory>
#include <string>
#include <vector>

#include "export/ExtraFormat.h"
#include "platform/core/PendingFile.h"
#include "platform/core/StringList.h"

// The text as HTML character data or attribute value: quotes, "&", "<", ">" and a
// single-byte 0xB7 become references; leading blanks and control characters become
// non-breaking spaces (written "&#160;" when aNumericSpaces), others become blanks.
std::string EscapeHTML(const std::string& aText, bool aNumericSpaces = false);

// A font name as CSS takes it inside quotes and markup: without the characters
// that would end the name, the rule or the element.
std::string CSSFontName(const std::string& aName);

// Writes each page as an HTML page of absolutely placed blocks: texts styled,
// pictures, lines and shapes as JPEG side files. One file per page with links
// between them, or every page in the device's file one below the other.
class THTMLFormat : public TExtraFormat {
public:
  THTMLFormat();
  ~THTMLFormat() override;

  // Into the page being written; it reaches its file at the end of the page.
  void WriteText(const std::string& aText) override;
  void WriteItems(const std::vector<TReportItem*>& aItems) override;
  void StartDocument() override;
  void EndDocument() override;
  void CancelDocument() override;
  void StartPage() override;
  void EndPage() override;
  std::string DefaultExtension() const override { return "HTM"; }

  // The class name of the font ("F" + number), registering it when asked; empty when it has none.
  std::string RegisterFontClass(const TFont& aFont, bool aAdd);
  // The name of page aNumber's own file, with or without its folder.
  std::string PageFileName(int32_t aNumber, bool aWithFolder) const;

protected:
  // The options section of this format in the job's snapshot.
  virtual const TObject* SettingsSection() const { return GlobalOptions.HTML.get(); }
  bool IsXHTML() const { return OutputKind == 1; }
  std::unique_ptr<THTMLFormatOptions> FOptions;

private:
  void WriteHeader();
  void WriteNavigation();
  std::string Block(TReportItem& aItem, int32_t aIndex);
  std::string TextBlock(const TReportTextItem& aItem, int32_t aWidth, int32_t aHeight);
  std::string TextContent(const TReportTextItem& aItem);
  std::string PictureBlock(TReportImageItem& aItem, int32_t aWidth, int32_t aHeight);
  std::string DrawingBlock(const TReportItem& aItem, int32_t aWidth, int32_t aHeight);
  std::string ImageTag(const std::string& aName, int32_t aWidth, int32_t aHeight) const;
  std::string Escape(const std::string& aText) const { return EscapeHTML(aText, IsXHTML()); }
  void FlushPage();

  TStringList FFontKeys, FFontRules;
  bool FHeaderPending = false;
  std::string FPage;
  std::unique_ptr<TPendingFileStream> FPageFile;
  std::vector<std::string> FWrittenFiles;
};

// The same pages as XHTML: an XML prolog and empty elements in XML form. Its
// settings are those of the XHTML section.
class TXHTMLFormat : public THTMLFormat {
public:
  TXHTMLFormat();
  void StartDocument() override;

protected:
  const TObject* SettingsSection() const override { return GlobalOptions.XHTML.get(); }
};
