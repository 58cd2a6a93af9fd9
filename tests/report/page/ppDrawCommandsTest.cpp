/*
 * Covers the draw commands a page holds: text, lines, shapes, images, variables and calculations.
 * Pages are written to the text form of the component stream and read back, copies are compared
 * through Assign and IsEqual, and values not yet known when a command is made are completed from
 * the page or by look-ahead events. A command made with new is handed to the page with
 * AddDrawCommand and not deleted by the test. Completing page numbers relies on that link, since
 * the command takes them from the page it stands on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/core/StringList.h"
#include "report/page/ppDrawCommands.h"
#include "report/page/ppPage.h"

namespace {

std::string WritePage(TppPage& aPage) {
  TMemoryStream stream;
  {
    // The inner block ends the writer before the stream is read, so that whatever it still holds
    // has been written out.
    TWriter writer(stream);
    writer.WriteRootComponent(&aPage);
  }
  // Writing leaves the position at the end, and the conversion reads from the current position.
  stream.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(stream, text);
  return std::string(reinterpret_cast<const char*>(text.Memory()), static_cast<size_t>(text.Size()));
}

// Reverses WritePage: text to binary, then binary to a new page, rewinding each stream before it
// is read. The signature has to be consumed before ReadComponent, which expects the component
// itself.
std::unique_ptr<TppPage> ReadPage(const std::string& aText) {
  TMemoryStream text, binary;
  text.Write(aText.data(), aText.size());
  text.SetPosition(0);
  ObjectTextToBinary(text, binary);
  binary.SetPosition(0);
  auto page = std::make_unique<TppPage>();
  TReader reader(binary);
  reader.ReadSignature();
  reader.ReadComponent(page.get());
  page->Loaded();  // ReadComponent leaves that to its caller
  return page;
}

TEST(TppDrawCommandStream, PageWithCommandsReadsBackAsWritten) {
  TppPage page;
  page.SetAbsolutePageNo(2);
  page.SetLastPage(true);
  auto* text = new TppDrawText();
  text->SetText("Total");
  text->SetLeft(6350);
  text->SetTop(12700);
  text->SetWidth(50000);
  text->SetHeight(4000);
  // The angle is what makes the rotated origin below part of the stream; for unturned text it is
  // left out. In the same way the border is stored only because it is visible.
  text->SetAngle(90);
  text->SetRotatedOriginLeft(111);
  text->SetRotatedOriginTop(222);
  text->SetTextAlignment(TppTextAlignment::taCentered);
  text->GetFont()->SetName("Arial");
  text->GetFont()->SetSize(12);
  text->GetWrappedText()->Add("first");
  text->GetWrappedText()->Add("second");
  text->GetTabStopPositions()->Add("2540");
  text->SetBandSaveNo(3);
  text->GetBorder()->SetVisible(true);
  text->GetBorder()->SetWeight(1.5f);
  page.AddDrawCommand(text);
  auto* line = new TppDrawLine();
  line->SetLinePosition(TppLinePositionType::lpBottom);
  line->SetWeight(0.75f);
  line->GetPen()->SetColor(clBlue);
  page.AddDrawCommand(line);
  auto* var = new TppDrawVar();
  var->SetVarType(TppVarType::vtPageNoDesc);
  page.AddDrawCommand(var);

  const std::string written = WritePage(page);
  std::unique_ptr<TppPage> read = ReadPage(written);

  EXPECT_EQ(read->GetAbsolutePageNo(), 2);
  EXPECT_TRUE(read->GetLastPage());
  // Stops the test here when commands are lost, since the lines below index into the page and use
  // the casts without further checks.
  ASSERT_EQ(read->DrawCommandCount(), 3) << written;
  auto* readText = dynamic_cast<TppDrawText*>(read->DrawCommands(0));
  auto* readLine = dynamic_cast<TppDrawLine*>(read->DrawCommands(1));
  auto* readVar = dynamic_cast<TppDrawVar*>(read->DrawCommands(2));
  ASSERT_TRUE(readText && readLine && readVar) << written;
  EXPECT_TRUE(readText->IsEqual(*text));
  // The text was set to centred through the other alignment property; 2 is the same choice seen
  // through this one.
  EXPECT_EQ(readText->GetAlignment(), 2);
  EXPECT_EQ(readText->GetRotatedOriginLeft(), 111);
  EXPECT_EQ(readText->GetRotatedOriginTop(), 222);
  EXPECT_EQ(readText->GetBandSaveNo(), 3);
  EXPECT_TRUE(readText->GetBorder()->GetVisible());
  EXPECT_FLOAT_EQ(readText->GetBorder()->GetWeight(), 1.5f);
  EXPECT_TRUE(readLine->IsEqual(*line));
  EXPECT_FLOAT_EQ(readLine->GetWeight(), 0.75f);
  EXPECT_EQ(readLine->GetDataType(), TppDataType::dtGraphic);
  EXPECT_EQ(readVar->GetVarType(), TppVarType::vtPageNoDesc);
  EXPECT_EQ(read->PendingDrawCommands().size(), 1u);  // the page-number variable
}

// Justified wrapping ends each paragraph's last line with the marker; "$" before the lead
// byte of a Big5 character (B6 4F) is text.
TEST(TppDrawText, LinesAreResolvedWhenSetStreamedOrCopiedAndThePageKeepsTheMarker) {
  const std::string marker = "$\xB6";
  // The three lines cover a marker at the end, no marker, and the marker's bytes as the start of a
  // line. In the third, 0xB6 is followed by its trail byte 0x4F, so the two form one character and
  // nothing is cut off.
  const std::vector<std::string> wrapped = {"aa bb" + marker, "cc", "$\xB6\x4F dd"};
  const std::vector<std::pair<std::string, bool>> resolved = {{"aa bb", true}, {"cc", false}, {"$\xB6\x4F dd", false}};
  // Turns the lines into plain pairs, which the expectations can compare as whole lists.
  const auto linesOf = [](const TppDrawText& aText) {
    std::vector<std::pair<std::string, bool>> lines;
    for (const TppDrawText::TLine& line : aText.GetLines()) lines.emplace_back(line.Text, line.ParagraphEnd);
    return lines;
  };
  TppPage page;
  auto* text = new TppDrawText();
  TStringList lines;
  for (const std::string& line : wrapped) lines.Add(line);
  text->SetWrappedText(&lines);
  text->SetText("ee" + marker);
  page.AddDrawCommand(text);
  EXPECT_EQ(linesOf(*text), resolved);
  EXPECT_EQ(text->GetTextLine().Text, "ee");
  EXPECT_TRUE(text->GetTextLine().ParagraphEnd);

  // The stream carries the raw text with its marker, and the resolved lines are worked out again
  // on reading. Losing the marker in the written form would lose the paragraph ends as well.
  std::unique_ptr<TppPage> read = ReadPage(WritePage(page));
  const auto& readText = dynamic_cast<const TppDrawText&>(*read->DrawCommands(0));
  EXPECT_EQ(readText.GetWrappedText()->Get(0), wrapped[0]);
  EXPECT_EQ(readText.GetText(), "ee" + marker);
  EXPECT_EQ(linesOf(readText), resolved);
  EXPECT_TRUE(readText.GetTextLine().ParagraphEnd);

  TppDrawText copy;
  copy.Assign(text);
  EXPECT_EQ(linesOf(copy), resolved);
  EXPECT_EQ(copy.GetTextLine().Text, "ee");
  EXPECT_EQ(copy.GetText(), "ee" + marker);
  copy.SetText("ff");
  EXPECT_EQ(copy.GetText(), "ff");
  // The flag belongs to the text just set, so the marker of the earlier "ee" must leave no trace.
  EXPECT_FALSE(copy.GetTextLine().ParagraphEnd);

  // Lines are resolved into the room of the previous ones: nothing of those may stay.
  TStringList shorter;
  shorter.Add("gg");
  copy.SetWrappedText(&shorter);
  // One line replaces three, so a list that only overwrote its first entry would still show "cc"
  // and the last one.
  EXPECT_EQ(linesOf(copy), (std::vector<std::pair<std::string, bool>>{{"gg", false}}));
  // A text set to itself, with and without a marker, stays as it was.
  for (const std::string& same : {"hh" + marker, std::string("ii")}) {
    copy.SetText(same);
    // Hands the setter the command's own text, which must not be cleared or cut before it has been
    // taken over.
    copy.SetText(copy.GetText());
    EXPECT_EQ(copy.GetText(), same);
    EXPECT_EQ(copy.GetTextLine().ParagraphEnd, same != "ii");
  }
}

// Freed texts' blocks serve the next texts of their thread; a thread that ends gives its back,
// and texts made on one thread may be freed on another.
TEST(TppDrawText, TextsMadeAndFreedOnSeveralThreads) {
  std::vector<std::unique_ptr<TppDrawText>> fromWorker;
  std::thread worker([&] {
    // Each round frees its 1500 texts at the end of the block, so the second and third rounds can
    // be served from blocks given back by the one before.
    for (int round = 0; round < 3; ++round) {
      std::vector<std::unique_ptr<TppDrawText>> texts;
      for (int i = 0; i < 1500; ++i) texts.push_back(std::make_unique<TppDrawText>());
    }
    // These ten outlive the worker, so their memory must stay valid after the thread has ended.
    for (int i = 0; i < 10; ++i) fromWorker.push_back(std::make_unique<TppDrawText>());
    fromWorker.back()->SetText("made on the worker");
  });
  // The vector is shared without a lock, so it may be touched here only after the worker has
  // finished.
  worker.join();
  EXPECT_EQ(fromWorker.back()->GetText(), "made on the worker");
  // Frees on this thread what the worker made; the text created next checks that making texts
  // still works afterwards.
  fromWorker.clear();
  auto text = std::make_unique<TppDrawText>();
  text->SetText("x");
  EXPECT_EQ(text->GetText(), "x");
}

TEST(TppDrawCommandStream, RotationOriginOnlyForTurnedTextAndLegacyAlignmentIsRead) {
  TppPage page;
  auto* text = new TppDrawText();
  // The angle is still 0, so this value has no meaning for the text and is not written.
  text->SetRotatedOriginLeft(5);
  page.AddDrawCommand(text);
  const std::string written = WritePage(page);
  EXPECT_EQ(written.find("RotatedOrigin"), std::string::npos) << written;
  EXPECT_EQ(written.find("Border"), std::string::npos) << written;  // invisible borders are not stored

  // Written by hand to try the older Alignment names, which the writer test does not produce. The
  // rotated origin is accepted on reading even though no angle stands beside it.
  std::unique_ptr<TppPage> read = ReadPage(
      "object TppPage\n"
      "  object TppDrawText\n    Alignment = taRightJustify\n    RotatedOriginLeft = 40\n  end\n"
      "  object TppDrawText\n    Alignment = taJustify\n  end\n"
      "end\n");
  ASSERT_EQ(read->DrawCommandCount(), 2);
  auto* right = static_cast<TppDrawText*>(read->DrawCommands(0));
  EXPECT_EQ(right->GetTextAlignment(), TppTextAlignment::taRightJustified);
  EXPECT_EQ(right->GetRotatedOriginLeft(), 40);
  EXPECT_EQ(static_cast<TppDrawText*>(read->DrawCommands(1))->GetAlignment(), 0);  // unknown: ignored
}

TEST(TppDrawText, AlignmentsStayInStep) {
  TppDrawText text;
  text.SetTextAlignment(TppTextAlignment::taRightJustified);
  // The number and the enumeration describe one setting: 1 is right and 2 is centred. Full
  // justification has no number of its own and shows as 0, and a number outside the range, such as
  // 7, changes nothing.
  EXPECT_EQ(text.GetAlignment(), 1);
  text.SetTextAlignment(TppTextAlignment::taFullJustified);
  EXPECT_EQ(text.GetAlignment(), 0);
  text.SetAlignment(2);
  EXPECT_EQ(text.GetTextAlignment(), TppTextAlignment::taCentered);
  text.SetAlignment(7);
  EXPECT_EQ(text.GetTextAlignment(), TppTextAlignment::taCentered);
}

TEST(TppDrawText, SaveKeyOrdersByBandThenComponent) {
  TppDrawText text;
  text.SetBandSaveNo(12);
  text.SetComponentSaveNo(3);
  // Each number is padded with blanks to 8 characters, so comparing keys as strings orders them as
  // numbers: band 3 comes before band 12, which would not hold without the padding.
  EXPECT_EQ(text.GetSaveKey(), "      12       3");
}

TEST(TppDrawText, IsEqualComparesGeometryAndTextAttributes) {
  TppDrawText a, b;
  a.SetText("x");
  b.Assign(&a);
  EXPECT_TRUE(a.IsEqual(b));
  b.GetFont()->SetSize(20);
  EXPECT_FALSE(a.IsEqual(b));
  // Assigning afresh before each change leaves exactly one difference for the next comparison to
  // find.
  b.Assign(&a);
  b.GetWrappedText()->Add("y");
  EXPECT_FALSE(a.IsEqual(b));
  b.Assign(&a);
  b.SetTop(1);
  EXPECT_FALSE(a.IsEqual(b));
  TppDrawShape shape;
  EXPECT_FALSE(a.IsEqual(shape));
}

TEST(TppDrawText, ListsMadeOnFirstUseCopyCompareAndStreamAsEmptyOnes) {
  TppDrawText plain, listed;
  plain.SetText("x");
  listed.SetText("x");
  listed.GetWrappedText()->Add("y");
  listed.GetTabStopPositions()->Add("100");
  // The source has no lists of its own yet, and copying from it must still empty those of the
  // target instead of passing over them.
  listed.Assign(&plain);
  EXPECT_EQ(listed.GetWrappedText()->Count(), 0);
  EXPECT_TRUE(listed.GetLines().empty());
  EXPECT_EQ(listed.GetTabStopPositions()->Count(), 0);
  EXPECT_TRUE(plain.IsEqual(listed));

  TppPage untouched, touched;
  for (TppPage* page : {&untouched, &touched}) {
    auto* text = new TppDrawText();
    text->SetText("x");
    // The getters are called only for their side effect of creating the lists; the two pages must
    // still be written alike.
    if (page == &touched) text->GetWrappedText(), text->GetTabStopPositions();
    page->AddDrawCommand(text);
  }
  EXPECT_EQ(WritePage(untouched), WritePage(touched));
}

TEST(TppDrawVar, DatesAndTimesEqualAnywhere) {
  TppDrawVar date, time, pageNo;
  date.SetVarType(TppVarType::vtDate);
  time.SetVarType(TppVarType::vtTime);
  // The position differs on purpose: date and time variables count as equal wherever they stand
  // and whichever of the two they are, because their values change from run to run.
  time.SetLeft(9000);
  pageNo.SetVarType(TppVarType::vtPageNo);
  EXPECT_TRUE(date.IsEqual(time));
  EXPECT_FALSE(date.IsEqual(pageNo));
  EXPECT_FALSE(date.HasPendingValue());
  EXPECT_TRUE(pageNo.HasPendingValue());
}

TEST(TppDrawVar, PageTextsAreCompletedFromThePage) {
  TppPage page;
  page.SetPageNo(2);
  page.SetPageCount(7);
  auto* var = new TppDrawVar();
  var->SetVarType(TppVarType::vtPageNoDesc);
  // The variable has to be on a page before it is updated, since page number and count are read
  // from there.
  page.AddDrawCommand(var);
  EXPECT_TRUE(var->UpdatePendingValue());
  EXPECT_EQ(var->GetText(), "Page 2");
  var->SetVarType(TppVarType::vtPageSetDesc);
  var->UpdatePendingValue();
  EXPECT_EQ(var->GetText(), "Page 2 of 7");
  var->SetVarType(TppVarType::vtDate);
  var->SetText("kept");
  // A date is not a page value, so the call reports false and leaves the text alone.
  EXPECT_FALSE(var->UpdatePendingValue());
  EXPECT_EQ(var->GetText(), "kept");
}

TEST(TppDrawCalc, OnlyPageKindsAreCompleted) {
  TppPage page;
  page.SetPageNo(3);
  page.SetPageCount(4);
  auto* calc = new TppDrawCalc();
  page.AddDrawCommand(calc);
  calc->SetText("date");
  // The default calculation type is not a page kind, so nothing is completed until the type is
  // changed below.
  EXPECT_FALSE(calc->UpdatePendingValue());
  EXPECT_EQ(calc->GetText(), "date");
  calc->SetCalcType(TppCalcType::ctPageSet);
  EXPECT_TRUE(calc->UpdatePendingValue());
  EXPECT_EQ(calc->GetText(), "3 of 4");
}

// Sends the look-ahead event of a value list.
void SendLookAhead(TppCommunicator& aSender, std::string aKey, int32_t aCount, std::string aText) {
  // The order of the values is the contract with the listener: key, traversal count, then text.
  aSender.SendEventNotifyWith(TppEventID::evLookAheadValue, aKey, aCount, aText);
}

TEST(TppDrawVariable, LookAheadValuesReplaceTheTextUntilAnotherKeyArrives) {
  TppCommunicator lookAhead;
  TppPage page;
  auto* variable = new TppDrawVariable();
  // The key ties the variable to one group's values. It and the text are set before the page takes
  // the command, which then lists it as pending.
  variable->SetLookAheadKey("group 1");
  variable->SetText("pending");
  page.AddDrawCommand(variable);
  ASSERT_TRUE(variable->HasPendingValue());
  EXPECT_EQ(page.PendingDrawCommands().size(), 1u);
  lookAhead.AddEventNotify(variable->GetNotifyLink());

  SendLookAhead(lookAhead, "group 1", 5, "total 50");
  EXPECT_EQ(variable->GetText(), "total 50");
  // The count orders the messages: 3 is below the 5 already seen, so this value is out of date and
  // is dropped.
  SendLookAhead(lookAhead, "group 1", 3, "total 30");  // older count
  EXPECT_EQ(variable->GetText(), "total 50");
  EXPECT_EQ(variable->GetTraversalCount(), 5);
  EXPECT_TRUE(variable->UpdatePendingValue());

  // A different key means that the awaited group is done. The variable keeps its last text, is no
  // longer pending and takes itself off the sender, so even a later value for its own key with a
  // higher count has no effect.
  SendLookAhead(lookAhead, "group 2", 9, "other");
  EXPECT_EQ(variable->GetText(), "total 50");
  EXPECT_FALSE(variable->UpdatePendingValue());
  EXPECT_EQ(lookAhead.GetEventNotifyCount(), 0);  // stopped listening for good
  SendLookAhead(lookAhead, "group 1", 10, "late");
  EXPECT_EQ(variable->GetText(), "total 50");
}

TEST(TppDrawVariable, ACopyListensWhereTheSourceListens) {
  // Declared first and therefore destroyed last, after the commands that listen to it.
  TppCommunicator lookAhead;
  TppDrawVariable source;
  source.SetLookAheadKey("k");
  lookAhead.AddEventNotify(source.GetNotifyLink());
  TppPage page;
  page.AddDrawCommand(new TppDrawVariable());
  TppPage copy;
  TppPage withSource;
  withSource.AddDrawCommand(new TppDrawVariable());
  static_cast<TppDrawVariable*>(withSource.DrawCommands(0))->Assign(&source);
  copy.Assign(&withSource);  // the page copy as the publisher's cache makes it
  auto* copied = static_cast<TppDrawVariable*>(copy.DrawCommands(0));
  // The three listeners are the source, the command assigned from it, and the one made by copying
  // the page. Each copy registers a link of its own with the same sender, so a single event
  // reaches them all.
  EXPECT_EQ(lookAhead.GetEventNotifyCount(), 3);
  SendLookAhead(lookAhead, "k", 1, "final");
  EXPECT_EQ(copied->GetText(), "final");
  EXPECT_EQ(source.GetText(), "final");

  copied->SetPending(false);  // frees its listener
  EXPECT_EQ(copied->GetNotifyLink(), nullptr);
  EXPECT_EQ(lookAhead.GetEventNotifyCount(), 2);
}

TEST(TppDrawShapeAndImage, AssignCopiesTheirTools) {
  TppDrawShape shape;
  shape.SetShapeType(TShapeType::stRoundRect);
  shape.SetXCornerRound(30);
  shape.GetPen()->SetWidth(3);
  TppDrawShape shapeCopy;
  shapeCopy.Assign(&shape);
  EXPECT_TRUE(shapeCopy.IsEqual(shape));
  shapeCopy.GetPen()->SetWidth(1);
  // Changing the copy's pen makes the two differ, so the pens are separate objects and not shared.
  EXPECT_FALSE(shapeCopy.IsEqual(shape));

  TppDrawImage image;
  TBitmap bitmap(4, 3);
  image.GetPicture()->SetGraphic(&bitmap);
  image.SetStretch(true);
  image.SetImageName("logo1");
  TppDrawImage imageCopy;
  imageCopy.Assign(&image);
  EXPECT_TRUE(imageCopy.GetStretch());
  EXPECT_EQ(imageCopy.GetImageName(), "logo1");
  // Asserted because the next line uses the pointer.
  ASSERT_NE(imageCopy.GetBitmap(), nullptr);
  EXPECT_EQ(imageCopy.GetBitmap()->GetWidth(), 4);
  // Each picture holds its own graphic, so either image can be changed or freed without the other.
  EXPECT_NE(imageCopy.GetPicture()->GetGraphic(), image.GetPicture()->GetGraphic());
}

// The unit is a thousandth of a millimetre, so 25400 of them are 25.4 mm, which is one inch.
TEST(TppDrawRoutines, MicronsToInches) { EXPECT_FLOAT_EQ(ppMMThousandthsToInches(25400), 1.0f); }

}  // namespace

namespace {

TEST(TppDrawRoutines, RotatedTextLeavesTheCanvasAsItWas) {
  TBitmap bitmap(200, 200);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(Rect(0, 0, 200, 200));
  // Font settings unlike those passed to the call, so that anything left behind on the canvas
  // shows up in the checks.
  canvas.Font().SetName("Courier New");
  canvas.Font().SetSize(8);
  TFont font;
  font.SetName("Arial");
  font.SetSize(20);
  font.SetColor(clBlack);
  ppTextOutRotated(canvas, font, 100, 150, "Total", 90);
  EXPECT_EQ(canvas.Font().GetName(), "Courier New");
  EXPECT_EQ(canvas.Font().GetSize(), 8);
  EXPECT_EQ(canvas.Font().GetOrientation(), 0);
  // Checks that no brush style used for drawing the text stays behind on the canvas.
  EXPECT_EQ(canvas.Brush().GetStyle(), TBrushStyle::bsSolid);
  // Turned upwards from (100, 150): ink above the start point, none to its right.
  int inkAbove = 0, inkRight = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      if (canvas.GetPixel(x, y) == clWhite) continue;
      // The band from 95 to 140 leaves room for the height of the letters, which lies across x
      // once the text runs upwards. Asking for more than 20 pixels keeps a few stray dots from
      // passing as text.
      if (y < 150 && x >= 95 && x < 140) ++inkAbove;
      if (x > 160) ++inkRight;
    }
  EXPECT_GT(inkAbove, 20);
  EXPECT_EQ(inkRight, 0);
}

}  // namespace
