/*
 * Exercises a set of free helper functions: unique component names, byte-aware text handling,
 * access to properties by name, temporary files, the main thread test, comparisons, system
 * variable texts and page lists. The small component classes below carry the class information
 * that the naming and property tests look up at run time. Text cases include Big5 characters whose
 * second byte equals a backslash or falls in the letter range, so scanning byte by byte would give
 * other results. Tests that alter the format settings or the dialog work state undo the change
 * themselves.
 */
#include "report/model/ppUtils.h"

#include "platform/core/Component.h"
#include "platform/core/DateFormat.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Streams.h"
#include "platform/core/StringList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Offers one published member of each kind the property tests need: integer, string, object
// reference, enumeration, event and handler.
class TppTestLabel : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TppTestLabel(TComponent* aOwner) : TComponent(aOwner) {}
  int32_t Width = 10;
  std::string Caption = "Label";
  TppTestLabel* Buddy = nullptr;
  TppVarType VarType = TppVarType::vtDate;
  TNotifyEvent OnPrint;
  // Records the sender, which lets a test see both that the handler ran and on which object.
  void LabelPrint(TObject* aSender) { Printed = aSender; }
  TObject* Printed = nullptr;
};

// Adds nothing but its own class information, so that it counts as a TppTestLabel in the naming
// test while a TppTestLabel does not count as one of these.
class TppTestDBLabel : public TppTestLabel {
  DECLARE_CLASSINFO()
public:
  using TppTestLabel::TppTestLabel;
};

class TppTestShape : public TComponent {
  DECLARE_CLASSINFO()
public:
  using TComponent::TComponent;
};

}  // namespace

// Only names registered here can be found by name, whatever members the class has. A renamed
// member needs its string kept in step with the lookups in the tests.
IMPLEMENT_CLASSINFO(TppTestLabel, (TClassInfo::Define<TppTestLabel, TComponent>("TppTestLabel")
                                       .Property("Width", &TppTestLabel::Width)
                                       .Property("Caption", &TppTestLabel::Caption)
                                       .Property("Buddy", &TppTestLabel::Buddy)
                                       .Property("VarType", &TppTestLabel::VarType)
                                       .Event("OnPrint", &TppTestLabel::OnPrint)
                                       .Handler("LabelPrint", &TppTestLabel::LabelPrint)))
IMPLEMENT_CLASSINFO(TppTestDBLabel, (TClassInfo::Define<TppTestDBLabel, TppTestLabel>("TppTestDBLabel")))
IMPLEMENT_CLASSINFO(TppTestShape, (TClassInfo::Define<TppTestShape, TComponent>("TppTestShape")))

TEST(ppGetUniqueName, SmallestFreeNumberAmongTheClass) {
  TComponent owner(nullptr);
  // Label0 is below the first number handed out, and the endings X and 01x are not numbers, so 1,
  // 2 and 4 are the ones taken here.
  for (const char* name : {"Label1", "Label2", "Label4", "Label0", "LabelX", "Label01x"}) {
    (new TppTestLabel(&owner))->SetName(name);
  }
  auto* dbLabel = new TppTestDBLabel(&owner);
  dbLabel->SetName("Label3");  // a descendant counts
  (new TppTestShape(&owner))->SetName("Label5");    // another class does not
  auto* label = new TppTestLabel(&owner);
  // 1, 2 and 4 belong to labels and 3 to the descendant; the shape's Label5 is ignored, which
  // leaves 5.
  EXPECT_EQ(ppGetUniqueName(&owner, "Label", label), "Label5");
  // Existing names are matched without regard to case, but the result keeps the spelling of the
  // base passed in.
  EXPECT_EQ(ppGetUniqueName(&owner, "label", label), "label5");
  auto* shape = new TppTestShape(&owner);
  EXPECT_EQ(ppGetUniqueName(&owner, "Label", shape), "Label1");
  // With no owner there is nothing to be unique among, and the base comes back without a number.
  EXPECT_EQ(ppGetUniqueName(nullptr, "Label", label), "Label");
  // Neither the component's own name nor those of its ancestor class count.
  EXPECT_EQ(ppGetUniqueName(&owner, "Label", dbLabel), "Label1");
}

TEST(ppGetUniqueName, NumbersFreedByRemovalsAndRenamesAreGivenAgain) {
  TComponent owner(nullptr);
  std::vector<TppTestLabel*> labels;
  for (int i = 0; i < 5; ++i) {
    labels.push_back(new TppTestLabel(&owner));
    // The new label already belongs to the owner when its name is asked for, still without a
    // numbered name of its own, so the loop yields Label1 to Label5.
    labels.back()->SetName(ppGetUniqueName(&owner, "Label", labels.back()));
  }
  EXPECT_EQ(labels[4]->Name(), "Label5");
  auto* next = new TppTestLabel(&owner);
  EXPECT_EQ(ppGetUniqueName(&owner, "Label", next), "Label6");
  // Deleting the label takes it out of the owner, and its number 4 is the lowest gap. The pointer
  // in the vector dangles from here on; the lines below use entries 0 and 1 alone.
  delete labels[3];
  EXPECT_EQ(ppGetUniqueName(&owner, "Label", next), "Label4");
  labels[1]->SetName("Other");
  EXPECT_EQ(ppGetUniqueName(&owner, "Label", next), "Label2");
  next->SetName("Label007");
  EXPECT_EQ(ppGetUniqueName(&owner, "Label", nullptr), "Label2");
  labels[1]->SetName("Label2");
  // Its own number is free for a component, below the ones already counted.
  EXPECT_EQ(ppGetUniqueName(&owner, "Label", labels[0]), "Label1");
  // 1, 2, 3 and 5 are taken again, so 4 is the lowest gap.
  EXPECT_EQ(ppGetUniqueName(&owner, "Label", next), "Label4");
  // Label1 also begins with Lab, but the rest, el1, is not a number and takes none.
  EXPECT_EQ(ppGetUniqueName(&owner, "Lab", next), "Lab1");
}

TEST(ppUtilsText, ClassNames) {
  TppTestLabel label(nullptr);
  EXPECT_EQ(ppClassNameWithoutT(&label), "ppTestLabel");
  EXPECT_EQ(ppClassNameWithoutTpp(&label), "TestLabel");
}

TEST(ppUtilsText, PadString) {
  struct Case {
    std::string Text;
    int Width;
    int Alignment;
    std::string Expected;
  };
  // Alignment 0 puts the blanks after the text, 1 before it and 2 on both sides, with the odd one
  // at the end: five blanks split into two and three. Text that fills or exceeds the width is cut
  // to it without looking at the alignment, so 9 passes there, while 3 gives an empty string once
  // padding is needed. Width counts bytes, and a two-byte character that does not fit gives way to
  // a blank.
  for (const Case& c : std::vector<Case>{{"ab", 7, 2, "  ab   "},
                                         {"ab", 5, 0, "ab   "},
                                         {"ab", 5, 1, "   ab"},
                                         {"abcdef", 3, 1, "abc"},
                                         {"abc", 3, 9, "abc"},
                                         {"ab", 5, 3, ""},
                                         {"ab", 0, 0, ""},
                                         // Big5 "\xA5\x5C" is one character: never cut in half.
                                         {"a\xA5\x5C" "b", 2, 0, "a "},
                                         {"a\xA5\x5C" "b", 3, 0, "a\xA5\x5C"}}) {
    EXPECT_EQ(ppPadString(c.Text, c.Width, c.Alignment), c.Expected) << c.Text << " " << c.Width;
  }
}

TEST(ppUtilsText, ProperCaseRemoveCharExtractPath) {
  // A letter after a blank or an underscore becomes a capital and the others become small.
  EXPECT_EQ(ppProperCase("hELLO wORLD_of data"), "Hello World_Of Data");
  // Trail bytes in the letter range stay as they are.
  EXPECT_EQ(ppProperCase("\xA4\x61 \xA4\x61" "bc"), "\xA4\x61 \xA4\x61" "bc");
  // The backslash value inside the Big5 character survives, while the two real backslashes go. The
  // literal is split because a hex escape takes in all hex digits that follow, and c is one.
  EXPECT_EQ(ppRemoveChar('\\', "a\\b\xA5\x5C" "c\\"), "ab\xA5\x5C" "c");
  EXPECT_EQ(ppExtractPath("c:\\FaxPool\\doc\\1.txt"), "c:\\FaxPool\\doc\\");
  EXPECT_EQ(ppExtractPath("/tmp/x/report.rtm"), "/tmp/x/");
  // The 5C here is the second byte of a character and not a separator, so there is no path.
  EXPECT_EQ(ppExtractPath("\xA5\x5C.rtm"), "");
  EXPECT_TRUE(ppEqualText("TppLabel", "tpplabel"));
  EXPECT_FALSE(ppEqualText("TppLabel", "TppLabel1"));
}

TEST(ppVersionToInt, ThousandthsOfTheMajorVersion) {
  struct Case {
    const char* Text;
    int32_t Expected;
  };
  // The fraction is filled up with zeros to three digits: .09 counts as 090 and .6 as 600, giving
  // 10090 and 5600. Reading stops at the first character that does not fit, such as the blank in
  // "7.04 beta" or the second point in "1.2.3". Results too large for int32_t are held at
  // INT32_MAX.
  for (const Case& c : std::vector<Case>{{"10.09", 10090},
                                         {"5.6", 5600},
                                         {"4.0", 4000},
                                         {"7.04 beta", 7040},
                                         {"10", 10000},
                                         {"", 0},
                                         {"abc", 0},
                                         {"1.2.3", 1200},
                                         {"12345678901234567890", INT32_MAX},
                                         {"1.2345678901234567890", INT32_MAX}}) {
    EXPECT_EQ(ppVersionToInt(c.Text), c.Expected) << c.Text;
  }
}

TEST(ppUtilsMappings, VarEventsAndCalcTypes) {
  EXPECT_EQ(ppVarEventToEventId(TppVarEventType::veTraversal), 35);
  EXPECT_EQ(ppVarEventToEventId(TppVarEventType::veDataPipelineTraversal), 39);
  EXPECT_EQ(ppVarEventToEventId(TppVarEventType::veColumnEnd), 15);
  EXPECT_EQ(ppVarEventToEventId(TppVarEventType::veGroupBeforeFooter), 30);
  // 40 lies outside the enumeration and gets the same id as veTraversal.
  EXPECT_EQ(ppVarEventToEventId(static_cast<TppVarEventType>(40)), 35);
  EXPECT_EQ(ppCalcTypeToVarType(TppCalcType::ctPageNoDesc), TppVarType::vtPageNoDesc);
  EXPECT_EQ(ppCalcTypeToVarType(TppCalcType::ctTime), TppVarType::vtTime);
  EXPECT_EQ(ppCalcTypeToVarType(TppCalcType::ctCustom), TppVarType::vtDate);
}

TEST(ppUtilsProperties, ByNameOnAnyObject) {
  TppTestLabel label(nullptr);
  TppTestLabel buddy(nullptr);
  EXPECT_TRUE(ppHasProperty(&label, "width"));
  EXPECT_FALSE(ppHasProperty(&label, "Height"));
  EXPECT_FALSE(ppHasProperty(nullptr, "Width"));
  ppSetOrdPropValue(&label, "Width", 42);
  // Setting a property that does not exist is silently ignored, and reading one gives 0 or an
  // empty string.
  ppSetOrdPropValue(&label, "Height", 7);
  EXPECT_EQ(ppGetOrdPropValue(&label, "Width"), 42);
  EXPECT_EQ(ppGetOrdPropValue(&label, "Height"), 0);
  EXPECT_EQ(ppGetStrPropValue(&label, "Caption"), "Label");
  EXPECT_EQ(ppGetStrPropValue(&label, "Text"), "");
  ppSetObjectPropValue(&label, "Buddy", &buddy);
  EXPECT_EQ(ppGetObjectPropValue(&label, "Buddy"), &buddy);
  // Width exists but holds an integer, so reading it as an object gives null and not a pointer
  // made from 42.
  EXPECT_EQ(ppGetObjectPropValue(&label, "Width"), nullptr);

  TMethod handler = ppMethodForName(&buddy, "LabelPrint");
  // Stops the test if the lookup failed, before an empty event would be fired.
  ASSERT_TRUE(handler.Assigned());
  ppSetMethodPropValue(&label, "OnPrint", handler);
  label.OnPrint(&label);
  // The method value carries its own object: label fires the event, but the handler runs on buddy,
  // with label as the sender.
  EXPECT_EQ(buddy.Printed, &label);
  EXPECT_FALSE(ppMethodForName(&buddy, "Missing").Assigned());
}

TEST(ppUtilsProperties, EnumNames) {
  const TEnumInfo& type = EnumInfoOf(TppVarType{});
  EXPECT_EQ(ppGetEnumName(type, 2), "vtDocumentName");
  EXPECT_EQ(ppGetEnumValue(type, "VTPAGENO"), 7);
  // 255 stands for an unknown name, so callers must test for it before casting the result to the
  // enumeration.
  EXPECT_EQ(ppGetEnumValue(type, "vtUnknown"), 255);
}

TEST(ppGetTempFileName, CreatesPrivateFilesExclusively) {
  std::string folder = ppGetTempPath();
  EXPECT_EQ(folder.back(), '/');
  std::string first = ppGetTempFileName(folder, "cchXYZ");
  std::string second = ppGetTempFileName(folder, "cch");
  ASSERT_FALSE(first.empty());
  // The first file still exists when the second name is made, so the two must differ even though
  // both prefixes shorten to cch.
  EXPECT_NE(first, second);
  std::filesystem::path path(first);
  EXPECT_EQ(path.filename().string().substr(0, 3), "cch");
  EXPECT_EQ(path.extension(), ".tmp");
  struct stat info {};
  // A failed stat would leave info zeroed and the next checks meaningless, hence the ASSERT.
  ASSERT_EQ(::stat(first.c_str(), &info), 0);
  // The mask removes the file type bits, leaving the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 0);
  std::filesystem::remove(first);
  std::filesystem::remove(second);
  EXPECT_EQ(ppGetTempFileName(folder + "no-such-folder-here", "arc"), "");
}

TEST(ppInMainThread, OnlyDialogWorkLetsOtherThreadsCount) {
  EXPECT_TRUE(ppInMainThread());
  // Asks the question on a fresh thread. The join comes before the return, so the captured local
  // is alive while the thread writes it and is read after the thread has ended.
  auto onWorker = [] {
    bool answer = false;
    std::thread([&] { answer = ppInMainThread(); }).join();
    return answer;
  };
  EXPECT_FALSE(onWorker());
  ppBeginBackgroundWork();  // a background print is a thread of its own, not the main one
  EXPECT_FALSE(onWorker());
  ppEndBackgroundWork();
  ppEndBackgroundWork();  // never below zero
  EXPECT_FALSE(onWorker());
  ppBeginBackgroundWork();
  ppEndBackgroundWork();
  EXPECT_FALSE(onWorker());
  // While dialog work is open, another thread gets the same answer as the main one; closing it
  // restores the refusal.
  ppBeginDialogWork();
  EXPECT_TRUE(onWorker());
  ppEndDialogWork();
  EXPECT_FALSE(onWorker());
}

TEST(ppUtilsCompare, GUIDsAndVariants) {
  TppGUIDBytes low{};
  TppGUIDBytes high{};
  high[3] = 1;   // most significant byte of the first word
  low[0] = 0xFF; // least significant byte of the first word
  // The first word is read with its lowest byte first: high is 0x01000000 and low is 0x000000FF.
  // Comparing the bytes in memory order would give the opposite answer.
  EXPECT_EQ(ppCompareGUIDs(high, low), 1);
  EXPECT_EQ(ppCompareGUIDs(low, high), -1);
  EXPECT_EQ(ppCompareGUIDs(low, low), 0);
  TppGUIDBytes nodeLow = high;
  TppGUIDBytes nodeHigh = low;
  nodeHigh[15] = 1;
  EXPECT_EQ(ppCompareGUIDNodes(nodeHigh, nodeLow), 1);  // the first words do not matter
  // Within the node the order is reversed, with byte 10 outweighing byte 15, so the 2 here beats
  // the 1 there.
  nodeLow[10] = 2;
  EXPECT_EQ(ppCompareGUIDNodes(nodeHigh, nodeLow), -1);

  EXPECT_EQ(ppCompareVariants(Null(), Null()), 0);
  // Null sorts before any other value tried here, even a negative number or an empty string.
  EXPECT_EQ(ppCompareVariants(Null(), Variant(int32_t{-5})), -1);
  EXPECT_EQ(ppCompareVariants(Variant(""), Null()), 1);
  // Numbers of different types compare by value; as texts, "2" would come after "10.5".
  EXPECT_EQ(ppCompareVariants(Variant(int32_t{2}), Variant(10.5)), -1);
  EXPECT_EQ(ppCompareVariants(Variant("b"), Variant("a")), 1);
  EXPECT_EQ(ppCompareVariants(Variant(int32_t{3}), Variant("3")), 0);
}

TEST(ppFormatSystemVariable, PageTextsAndDates) {
  using enum TppVarType;
  EXPECT_EQ(ppGetSystemVariableText(vtPageSet, 3, 9, true, 0), "3 of 9");
  EXPECT_EQ(ppGetSystemVariableText(vtPageSetDesc, 3, 9, true, 0), "Page 3 of 9");
  EXPECT_EQ(ppGetSystemVariableText(vtPageNoDesc, 3, 9, true, 0), "Page 3");
  EXPECT_EQ(ppGetSystemVariableText(vtPageCount, 3, 9, true, 0), "9");
  // When not printing, the page and count passed in are ignored in favour of page 1 of 1.
  EXPECT_EQ(ppGetSystemVariableText(vtPageNo, 3, 9, false, 0), "1");
  EXPECT_EQ(ppGetSystemVariableText(vtPageSetDesc, 3, 9, false, 0), "Page 1 of 1");
  EXPECT_EQ(ppGetSystemVariableText(vtDocumentName, 3, 9, true, 0), "");
  TDateTime printed = EncodeDateTime(2026, 12, 26, 9, 5, 0, 0);
  EXPECT_EQ(ppGetSystemVariableText(vtPrintDateTime, 1, 1, true, printed), DateTimeToStr(printed));
  // Not printing: now, so the text is today's.
  EXPECT_EQ(ppGetSystemVariableText(vtPrintDateTime, 1, 1, false, printed).substr(0, 10), DateToStr(Date()).substr(0, 10));
  // vtDate gives today's date even while printing, unlike vtPrintDateTime, which uses the time
  // passed in.
  EXPECT_EQ(ppGetSystemVariableText(vtDate, 1, 1, true, printed), DateToStr(Date()));
  EXPECT_EQ(ppStrToDateTime(DateTimeToStr(printed)), printed);
  EXPECT_THROW(ppStrToDateTime("not a date"), Exception);
}

TEST(ppTextToPageList, NumbersAndRanges) {
  struct Case {
    const char* Text;
    const char* Expected;  // the trimmed lines, joined by blanks
  };
  // The result is sorted and free of duplicates, and a range may be given backwards. A hyphen with
  // no number directly before it opens no range, so "5,-7" is 5 and 7, and in "1-3-5" the second
  // hyphen merely leads to 5. Blanks, semicolons and letters separate numbers, and one too large
  // is held at INT32_MAX.
  for (const Case& c : std::vector<Case>{{"1,3,5-7", "1 3 5 6 7"},
                                         {"3, 1-2", "1 2 3"},
                                         {"7-5", "5 6 7"},
                                         {"1-3-5", "1 2 3 5"},
                                         {"5 - 7", "5 6 7"},
                                         {"5,-7", "5 7"},
                                         {"2;2 2-3 x10", "2 3 10"},
                                         {"-4", "4"},
                                         {"", ""},
                                         {"99999999999", "2147483647"}}) {
    TStringList list;
    ppTextToPageList(c.Text, list, true);
    std::string joined;
    for (int i = 0; i < list.Count(); ++i) {
      if (i > 0) joined += ' ';
      joined += list[i];
    }
    EXPECT_EQ(joined, c.Expected) << c.Text;
  }
  TStringList list;
  list.Add("stale");
  ppTextToPageList("12,3", list, false);
  // Untrimmed lines are right-aligned to eight characters, which makes text order agree with
  // number order: 3 comes before 12. The earlier content of the list is gone.
  EXPECT_EQ(list.Text(), "       3\r\n      12\r\n");
}

TEST(ppUtilsLists, CommaTextDecimalSeparatorStreamAndEnumNames) {
  TStringList list;
  ppCommaTextToList("a,,b,", list);
  // An empty part between commas becomes an empty line, but the comma at the end adds none.
  EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
  ppCommaTextToList(" x , y", list);
  EXPECT_EQ(list.Text(), " x \r\n y\r\n");
  // A comma is never the second byte of a Big5 character, but the scan steps by characters anyway.
  ppCommaTextToList("\xA5\x5C,\xA4\x40", list);
  EXPECT_EQ(list.Count(), 2);

  TFormatSettings saved = FormatSettings();
  FormatSettings().DecimalSeparator = ',';
  list.SetText("1.5.2\r\n7\r\n");
  ppSetDecimalSeparator(list);
  // Only the first point in a line is replaced, and lines without one are left alone.
  EXPECT_EQ(list.Text(), "1,5.2\r\n7\r\n");
  FormatSettings() = saved;

  TMemoryStream stream;
  stream.Write("old", 3);
  ppStringsToStream(&list, &stream);
  // The old content of the stream is replaced, not appended to or partly overwritten.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), stream.Size()), "1,5.2\r\n7\r\n");
  ppStringsToStream(nullptr, &stream);
  // A null list leaves the stream untouched: 7 bytes for the first line and 3 for the second, line
  // ends included.
  EXPECT_EQ(stream.Size(), 10);

  ppGetEnumNames(EnumInfoOf(TppVarEventType{}), list);
  EXPECT_EQ(list.Count(), 12);
  EXPECT_EQ(list[11], "veGroupBeforeFooter");
}
