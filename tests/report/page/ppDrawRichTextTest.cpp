/*
 * Checks the rich text draw command and the engine beneath it: streaming, range extraction,
 * measuring, highlighting and drawing. The streaming test sends a page through WriteBinary and
 * ReadBinary and compares the command that comes back with the original. Character positions count
 * from 0, a paragraph end takes one position, and the end of a range is itself included. Drawing
 * is judged by pixels on bitmaps that are painted white first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/CodePage.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Bitmap.h"
#include "report/model/ppBorder.h"
#include "report/page/ppDrawRichText.h"
#include "report/page/ppPage.h"
#include "report/page/ppRTFEngine.h"

namespace {

// The writer sits in its own block so that it is destroyed before the stream's memory is read. The
// string gets an explicit size because the binary form holds zero bytes.
std::string WriteBinary(TppPage& aPage) {
  TMemoryStream stream;
  {
    TWriter writer(stream);
    writer.WriteRootComponent(&aPage);
  }
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// Writing leaves the stream at its end, so the position goes back to 0 before the reader starts.
// The signature is consumed ahead of the component, and Loaded is called by hand once the
// properties are in. If reading throws, the unique_ptr frees the page.
std::unique_ptr<TppPage> ReadBinary(const std::string& aBinary) {
  TMemoryStream binary;
  binary.Write(aBinary.data(), static_cast<int64_t>(aBinary.size()));
  binary.SetPosition(0);
  auto page = std::make_unique<TppPage>();
  TReader reader(binary);
  reader.ReadSignature();
  reader.ReadComponent(page.get());
  page->Loaded();
  return page;
}

// Positions the tests rely on: the two escaped double-byte characters are 0 and 1, the space is 2,
// "first line" is 3 to 12, the paragraph end is 13 and "second line" is 14 to 24.
const std::string kRTF = "{\\rtf1\\ansi\\ansicpg950{\\fonttbl{\\f0\\fcharset136 PMingLiU;}}\\f0\\fs20 \\'b3\\'5c\\'a5\\'5c "
                         "first line\\par second line}";

}  // namespace

TEST(TppDrawRichTextTest, StreamsItsRTFAsACountedBlockAndReadsItBack) {
  TppPage page;
  auto* command = new TppDrawRichText();
  command->SetRichText(kRTF);
  command->SetStartCharPos(3);
  command->SetEndCharPos(12);
  command->SetColor(clYellow);
  command->SetTransparent(true);
  command->SetWidth(50000);
  command->SetPage(&page);
  const std::string binary = WriteBinary(page);
  // The defined property holds a 32-bit little-endian count, then the bytes.
  const size_t at = binary.find("RTFStream");
  ASSERT_NE(at, std::string::npos);
  // One byte and three zeros are enough only while kRTF stays below 256 bytes; it has 112.
  const std::string count{static_cast<char>(kRTF.size()), 0, 0, 0};
  EXPECT_EQ(binary.find(count + kRTF, at), at + 9 + 5);
  auto back = ReadBinary(binary);
  ASSERT_EQ(back->DrawCommandCount(), 1);
  const auto* read = dynamic_cast<const TppDrawRichText*>(back->DrawCommands(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetRichText(), kRTF);
  // The two commands are on different pages, so equality must not depend on the page.
  EXPECT_TRUE(read->IsEqual(*command));
  // Equal RTF at another start is another command.
  TppDrawRichText moved;
  moved.Assign(command);
  EXPECT_TRUE(moved.IsEqual(*command));
  moved.SetStartCharPos(4);
  EXPECT_FALSE(moved.IsEqual(*command));
  // A count past the end of the stream is a read error, not a read past it.
  std::string broken = binary;
  // Overwrites the lowest count byte, turning 112 into 127, so the reader is asked for 15 bytes
  // more than the block has. This needs a kRTF shorter than 127 bytes.
  broken[at + 9 + 5] = '\x7F';
  EXPECT_THROW(ReadBinary(broken), EReadError);
}

TEST(TppDrawRichTextTest, PlainTextAndRangeOfTheCommand) {
  SetActiveCodePage(CP_BIG5);
  TppDrawRichText command;
  command.SetRichText(kRTF);
  command.SetWidth(100000);
  command.SetStartCharPos(3);
  // Position 20 is the space after "second", which explains the trailing space in the expected
  // text.
  command.SetEndCharPos(20);
  EXPECT_EQ(command.PlainText(), "first line\r\nsecond ");
  const auto lines = command.TextLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Text, "first line");
  EXPECT_GT(lines[1].Top, lines[0].Top);
  TRichEdit range;
  // RangeRTF has to be a complete document of its own: a fresh editor loads it and shows just the
  // range.
  range.LoadFromString(command.RangeRTF());
  EXPECT_EQ(range.PlainText(), "first line\r\nsecond ");
}

TEST(TppDrawRichTextTest, EmptyTextStillFillsTheBackgroundUnlessTransparent) {
  for (bool transparent : {false, true}) {
    TBitmap bitmap(40, 40);
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(TRect{0, 0, 40, 40});
    TppDrawRichText command;
    command.SetColor(clRed);
    command.SetTransparent(transparent);
    // No rich text was set, so only the background can be painted. Point (20, 20) lies inside the
    // rectangle and (5, 5) outside it, where the fill must not reach.
    command.DrawTo(bitmap.Canvas(), TRect{10, 10, 30, 30}, TPoint{96, 96});
    EXPECT_EQ(bitmap.Canvas().GetPixel(20, 20), transparent ? clWhite : clRed);
    EXPECT_EQ(bitmap.Canvas().GetPixel(5, 5), clWhite);
  }
}

TEST(TppDrawRichTextTest, EngineMeasuresInDevicePixels) {
  TRichEdit edit;
  edit.LoadFromString("{\\rtf1\\fs24 one\\par two\\par three}");
  const TPoint dpi{600, 600};
  // RTF font sizes are in half points, so fs24 is 12 points, or 12 / 72 * 600 = 100 pixels a line.
  // The limits below are multiples of that.
  const TRect page{600, 0, 600 + 3000, 6000};
  const auto all = TppRTFEngine::Paginate(edit, dpi, page, 0, edit.TextLength() - 1);
  EXPECT_TRUE(all.Complete);
  // Three lines of 12 points at 600 dpi, within a line step plus the descent.
  EXPECT_GE(all.UsedHeight, 3 * 100);
  EXPECT_LE(all.UsedHeight, 4 * 100 + 40);
  const int32_t one = TppRTFEngine::CalcRangeHeight(edit, dpi, page, 0, 2);
  EXPECT_GE(one, TppRTFEngine::CalcLineHeight(edit, dpi, 0, 2));
  EXPECT_LT(one, all.UsedHeight);
  // Only a paragraph end left over still counts as complete.
  const auto upToMark = TppRTFEngine::Paginate(edit, dpi, page, 0, 3);
  EXPECT_TRUE(upToMark.Complete);
  // A tiny font (half a point) at a low resolution rounds to no pixels: the search still ends.
  TRichEdit tiny;
  tiny.LoadFromString("{\\rtf1\\fs1 a b c d e f g h\\par i j k l}");
  EXPECT_GE(TppRTFEngine::CalcRangeHeight(tiny, TPoint{72, 72}, TRect{0, 0, 50, 400}, 0, tiny.TextLength() - 1), 0);
}

TEST(TppDrawRichTextTest, SelectionBackColorHighlightsAndAnswersThePreviousBackground) {
  TRichEdit edit;
  edit.LoadFromString("{\\rtf1{\\colortbl;\\red255\\green255\\blue255;\\red0\\green0\\blue255;\\red0\\green255\\blue0;}"
                      "\\fs24 black {\\cf1 white} {\\cf2 blue} {\\highlight3 lit}}");
  struct TCase {
    int32_t Start;
    TColor Previous;
    bool Flag;
  };
  // Without a highlight, black and blue text answer white and white text answers black;
  // highlighted text answers its own highlight. The flag is false for the blue word alone.
  for (const TCase& c : {TCase{0, clWhite, true}, TCase{6, clBlack, true}, TCase{12, clWhite, false},
                         TCase{17, TColor{0x00FF00}, true}}) {
    edit.SetSelStart(c.Start);
    edit.SetSelLength(3);
    const auto answer = TppRTFEngine::SetSelectionBackColor(edit, clYellow);
    EXPECT_EQ(answer.Previous, c.Previous) << c.Start;
    EXPECT_EQ(answer.Flag, c.Flag) << c.Start;
    EXPECT_EQ(edit.Document().CharFormatAt(c.Start + 2).BackColor, clYellow);
    // Start + 3 is the first position after the selection and normally keeps its format. "lit" is
    // 17 to 19, so there position 20 is the end of the text, which is expected to answer the
    // format just set.
    EXPECT_EQ(edit.Document().CharFormatAt(c.Start + 3).BackColor, c.Start == 17 ? clYellow : clNone);
  }
  // The other attributes stay, and the highlight is drawn behind the text and survives RTF.
  EXPECT_EQ(edit.Document().CharFormatAt(12).Color, TColor{0xFF0000});
  TRichEdit copy;
  copy.LoadFromString(edit.SaveToString());
  EXPECT_EQ(copy.Document().CharFormatAt(0).BackColor, clYellow);
  TBitmap bitmap(200, 40);
  bitmap.Canvas().Brush().SetColor(clWhite);
  bitmap.Canvas().FillRect(TRect{0, 0, 200, 40});
  TppRTFEngine::DrawRichText(copy, bitmap.Canvas(), TPoint{96, 96}, 0, copy.TextLength() - 1, TRect{0, 0, 200, 40});
  // The engine's 45-twip margin is 3 pixels at 96 dpi, so x = 5 falls in the first highlighted
  // character.
  EXPECT_EQ(bitmap.Canvas().GetPixel(5, 1), clYellow);
  // A colour without an RGB value puts the previous background back.
  edit.SetSelStart(0);
  edit.SetSelLength(1);
  TppRTFEngine::SetSelectionBackColor(edit, clNone);
  EXPECT_EQ(edit.Document().CharFormatAt(0).BackColor, clYellow);
}

TEST(TppDrawRichTextTest, AsMetafileRecordsTheRangeAtTheCommandsSize) {
  for (bool transparent : {false, true}) {
    TppDrawRichText command;
    command.SetRichText("{\\rtf1\\fs24 Metafile text\\par second}");
    command.SetStartCharPos(0);
    command.SetEndCharPos(19);
    // Lengths are in thousandths of a millimetre, so 50800 is 50.8 mm, or 192 pixels at 96 dpi.
    // The metafile reports hundredths, hence 5080 below.
    command.SetWidth(50800);  // 2 x 1 inch
    command.SetHeight(25400);
    command.SetColor(clRed);
    command.SetTransparent(transparent);
    command.GetBorder()->SetVisible(true);
    command.GetBorder()->SetWeight(6);
    command.GetBorder()->SetBorderPositions(TppBorderPositions{TppBorderPositionType::bpLeft});
    const std::unique_ptr<TMetafile> metafile = command.AsMetafile();
    EXPECT_NEAR(metafile->GetMMWidth(), 5080, 2);
    EXPECT_NEAR(metafile->GetMMHeight(), 2540, 2);
    TBitmap bitmap(192, 96);
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(TRect{0, 0, 192, 96});
    bitmap.Canvas().StretchDraw(TRect{0, 0, 192, 96}, *metafile);
    // This point lies in the 8-pixel strip of the left border yet shows the background in both
    // runs: the metafile leaves the line out and keeps only its width as an inset.
    EXPECT_EQ(bitmap.Canvas().GetPixel(1, 90), transparent ? clWhite : clRed);
    // The text starts right of the 6-point line (8 pixels) and the engine's 45-twip margin.
    int32_t inkLeft = 192;
    for (int32_t y = 0; y < 96; ++y)
      for (int32_t x = 0; x < 192; ++x) {
        const TColor c = bitmap.Canvas().GetPixel(x, y);
        if (c != clWhite && c != clRed) inkLeft = std::min(inkLeft, x);
      }
    EXPECT_GE(inkLeft, 8 + 3);
    // Without any ink inkLeft would still be 192, so this limit also catches missing text.
    EXPECT_LT(inkLeft, 20);
  }
}
