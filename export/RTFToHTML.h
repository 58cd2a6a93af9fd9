#pragma once
#include <string>

#include "export/ReportItems.h"
#include "platform/graphics/Graphics.h"

// An HTML fragment of rich text for the HTML and XHTML writers: "<div>" blocks per paragraph
// alignment, font tags for face, colour and size, <b>/<u>/<i> runs, bullet lists and line
// breaks ("<br />" in XHTML). Text bytes stay in their code page (the page declares it). A font
// or colour number beyond the RTF's own tables raises EStringListError.
std::string RTFToHTML(const std::string& aRTF, bool aXHTML);
// The same for a rich-text item: its range's RTFText.
std::string RTFToHTML(TReportRichTextItem& aItem, bool aXHTML);
// "<font style=\" font-family: NAME; color: #RRGGBB; font-size: SIZEpt;\">".
std::string FontTag(const std::string& aFontName, TColor aColor, int32_t aSize);
