/*
 * Streams a printer setup out and back in, and checks that the copy agrees with the original and
 * that impossible lengths are refused. The writing half stores published properties by kind, then
 * the defined ones, then an end marker. The reading half walks that list, sets published
 * properties directly and offers the other names to the setup's DefineProperties. The tests
 * compare names in stream order and then paper, orientation and copies.
 */
#include <unistd.h>

#include "PrinterFixture.h"
#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "report/model/ppPrinterSetup.h"

namespace {

// Writes a setup's stored published properties and then its defined ones, as
// a component writer does. Returns the published names in stream order.
std::vector<std::string> WriteSetup(TppPrinterSetup& aSetup, TStream& aStream) {
  std::vector<std::string> names;
  TWriter writer(aStream);
  for (const TPropInfo* p : aSetup.ClassType().Properties()) {
    if (!p->IsStored(&aSetup)) continue;
    if (p->Kind == TTypeKind::tkLString) {
      std::string value = p->GetStr(&aSetup);
      // An empty string is left out of both the stream and the returned names, so the reader keeps
      // what its own setup starts with.
      if (value.empty()) continue;
      writer.WriteStr(p->Name);
      writer.WriteString(value);
    } else if (p->Kind == TTypeKind::tkEnumeration) {
      writer.WriteStr(p->Name);
      writer.WriteIdent(p->EnumType->NameOf(static_cast<int>(p->GetOrd(&aSetup))));
    } else {
      writer.WriteStr(p->Name);
      writer.WriteInteger(p->GetOrd(&aSetup));
    }
    names.push_back(p->Name);
  }
  aSetup.DefineProperties(writer);
  // The end marker is what stops the EndOfList loop in TReadBack, so it must follow the defined
  // properties.
  writer.WriteListEnd();
  writer.FlushBuffer();
  return names;
}

// A setup read from a stream while its owner is being read, as a template loads it.
struct TReadBack {
  TppRelative Owner;
  // Owner is declared first because the setup is built with its address and must be destroyed
  // before it.
  TppPrinterSetup Setup{&Owner};
  std::vector<std::string> Defined;  // the names the setup took as defined properties

  explicit TReadBack(TStream& aStream) {
    // Writing left the position at the end of the stream.
    aStream.SetPosition(0);
    Owner.SetState(TComponentStateItem::csReading, true);
    TReader reader(aStream);
    while (!reader.EndOfList()) {
      std::string name = reader.ReadStr();
      const TPropInfo* p = Setup.ClassType().FindProperty(name);
      if (p && p->Kind == TTypeKind::tkLString) {
        p->SetStr(&Setup, reader.ReadString());
      } else if (p && p->Kind == TTypeKind::tkEnumeration) {
        p->SetOrd(&Setup, p->EnumType->ValueOf(reader.ReadIdent()));
      } else if (p) {
        p->SetOrd(&Setup, reader.ReadInteger());
      } else {
        // DefineProperties works by name: the reader is given the name, the setup offers its
        // defined properties, and PropTaken tells whether one of them claimed it.
        reader.SetPropName(name);
        Setup.DefineProperties(reader);
        if (reader.PropTaken()) Defined.push_back(name);
      }
    }
    // A read error skips this line, which does no harm: the exception leaves the constructor and
    // Owner is destroyed with the rest.
    Owner.SetState(TComponentStateItem::csReading, false);
  }
};

}  // namespace

using ppPrinterSetupStreamTest = PrinterFixture;

TEST_F(ppPrinterSetupStreamTest, SetupIsStreamedAndReadBack) {
  TppPrinterSetup setup(nullptr);
  setup.SetDocumentName("Report");
  TMemoryStream stream;
  std::vector<std::string> published = WriteSetup(setup, stream);
  EXPECT_EQ(published, (std::vector<std::string>{"BinName", "DocumentName", "PaperName", "PrinterName"}));

  TReadBack back(stream);
  TppPrinterSetup& read = back.Setup;
  EXPECT_EQ(back.Defined, (std::vector<std::string>{"mmMarginBottom", "mmMarginLeft", "mmMarginRight", "mmMarginTop",
                                                    "mmPaperHeight", "mmPaperWidth", "PaperSize"}));
  EXPECT_TRUE(read.IsEqual(setup));
  EXPECT_EQ(read.PageDef()->mmHeight, 279401);
  EXPECT_EQ(read.GetPaperName(), "Letter");
  EXPECT_EQ(read.GetPaperSize(), 1);
}

TEST_F(ppPrinterSetupStreamTest, StoredPaperCodeNamesThePaperOfThePrinter) {
  TppPrinterSetup setup(nullptr);
  setup.SetUnits(TppUnitType::utMillimeters);
  setup.SetPaperName("A4");
  setup.SetOrientation(TPrinterOrientation::poLandscape);
  setup.SetCopies(2);
  TMemoryStream stream;
  std::vector<std::string> published = WriteSetup(setup, stream);
  EXPECT_EQ(published, (std::vector<std::string>{"BinName", "Copies", "Orientation", "PaperName", "PrinterName"}));

  // A reader that does not know the paper by name still finds it by its code.
  TReadBack back(stream);
  TppPrinterSetup& read = back.Setup;
  read.SetPaperName("Custom");
  EXPECT_EQ(read.GetPaperName(), "A4");  // from the pending code 9
  EXPECT_EQ(read.GetOrientation(), TPrinterOrientation::poLandscape);
  // Landscape puts the long side of A4 across: 297 mm is 297000 thousandths.
  EXPECT_EQ(read.PageDef()->mmWidth, 297000);
  EXPECT_EQ(read.GetCopies(), 2);
}

TEST_F(ppPrinterSetupStreamTest, LengthsOutsideAnyPaperAreReadErrors) {
  const struct {
    const char* name;
    // A floating value can carry lengths beyond 32 bits, such as 3e9 against a limit of
    // 2147483647, as well as fractions.
    long double value;
    bool valid;
  } cases[] = {
      {"mmPaperHeight", 1e15L, false},        {"mmPaperHeight", -2147483648.0L, false},
      {"mmMarginTop", 3e9L, false},           {"mmPaperWidth", -1, false},
      {"mmMarginBottom", 1e300L * 1e300L, false},  // infinite
      {"mmPaperHeight", 297000.7L, true},     {"mmMarginLeft", 0, true},
  };
  for (const auto& c : cases) {
    TMemoryStream stream;
    {
      // The writer has its own block, so it is finished before the stream is read.
      TWriter writer(stream);
      writer.WriteStr(c.name);
      writer.WriteFloat(c.value);
      writer.WriteListEnd();
      writer.FlushBuffer();
    }
    if (c.valid) {
      TReadBack back(stream);
      EXPECT_EQ(back.Defined, std::vector<std::string>{c.name});
      continue;
    }
    // All reading happens in the constructor, so building the object is what throws.
    EXPECT_THROW(TReadBack back(stream), EReadError) << c.name << " " << static_cast<double>(c.value);
  }
}
