#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "export/ExtraRichEdit.h"
#include "platform/core/StringList.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"

// The geometry of the page being written, in microns.
struct TPageInfo {
  int32_t Width = 215900;  // 8.5 in
  int32_t Height = 279400;  // 11 in
  bool Landscape = false;
  int32_t MarginTop = 6350;
  int32_t MarginLeft = 6350;
  int32_t MarginBottom = 6350;
  int32_t MarginRight = 6350;
  bool LastPage = false;
  std::string DocumentName;
};

// Item kinds: the export type's ordinal plus one; 0 marks a dropped item.
enum : uint8_t {
  ikDropped = 0, ikText = 1, ikImage = 2, ikLine = 3, ikShape = 4, ikRichText = 5, ikBarCode = 6, ikCheckBox = 7
};

// A format-neutral part of a page that the writers consume; rectangles in microns.
class TReportItem {
public:
  virtual ~TReportItem() = default;
  uint8_t Kind = ikDropped;
  int32_t Top = 0, Left = 0, Width = 0, Height = 0;
  int32_t TextOffset = 0;  // measured text start relative to Left
  bool Transparent = true;
  TColor Color = clWhite;
};

class TReportTextItem : public TReportItem {
public:
  bool AutoSize = false;  // after measuring: the text fits its box
  uint8_t Alignment = 0;  // 0 left, 1 centre, 2 right
  TFont Font;
  std::string Text;
  uint8_t DataKind = 0;  // 0 other, 1 date or time, 3 integer, 4 floating point
  bool WordWrap = false;
  int32_t TextWidth = 0;
  int32_t Angle = 0;
  int32_t Leading = 0;
  TStringList TabStops;
  TStringList WrappedText;  // the lines as drawn: line-break markers taken out
  bool IsMemo = false;
};

enum : uint8_t { skCircle = 0, skEllipse = 1, skRectangle = 2, skSquare = 3, skRoundSquare = 4, skRoundRect = 5 };

class TReportShapeItem : public TReportItem {
public:
  TBrush Brush;
  TPen Pen;
  uint8_t ShapeKind = skRectangle;
  int32_t XCornerRound = 0, YCornerRound = 0;
};

enum : uint8_t { lpkTop = 0, lpkLeft = 1, lpkBottom = 2, lpkRight = 3 };

class TReportLineItem : public TReportItem {
public:
  TPen Pen;
  bool DoubleLine = false;
  uint8_t Position = lpkLeft;
  int32_t Weight = 0;
};

class TReportImageItem : public TReportItem {
public:
  TPicture Picture;
  bool Stretch = false, MaintainAspectRatio = false, Center = false, Scale = false;
};

// Rich text: its range in the command's RTF, through the rich-text access.
class TReportRichTextItem : public TReportItem {
public:
  std::unique_ptr<TExtraCustomRichEdit> RichEdit;
};
