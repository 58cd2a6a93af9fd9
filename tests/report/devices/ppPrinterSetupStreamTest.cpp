/*
 * Streams a printer setup out and into a second one, and checks that nothing is lost on the way.
 * WriteSetup and ReadSetup stand in for a component writer and reader: published properties go
 * first, each by its kind, then those the setup defines itself. The tests compare both lists of
 * names and the setup that results.
 */
#include <unistd.h>

#include "PrinterFixture.h"
#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "report/devices/ppPrinterSetup.h"

namespace {

// Writes a setup's stored published properties and then its defined ones, as
// a component writer does; reads them back into another setup whose owner is
// being read. Returns the property names in stream order.
std::vector<std::string> WriteSetup(TppPrinterSetup& aSetup, TStream& aStream) {
  std::vector<std::string> names;
  TWriter writer(aStream);
  for (const TPropInfo* p : aSetup.ClassType().Properties()) {
    if (!p->IsStored(&aSetup)) continue;
    if (p->Kind == TTypeKind::tkLString) {
      std::string value = p->GetStr(&aSetup);
      // An empty string is left out of the stream and of the returned names.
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
  // The defined properties follow the published ones and stay out of the returned names; ReadSetup
  // collects them in aDefined.
  aSetup.DefineProperties(writer);
  // ReadSetup loops until this end mark. The flush then hands the buffered bytes to the stream
  // before the caller rewinds it.
  writer.WriteListEnd();
  writer.FlushBuffer();
  return names;
}

// The branches must match those of WriteSetup, or a value would be read as the wrong type. A name
// that is no published property is offered to DefineProperties. If it is not taken there, its
// value is still unread and the loop could not find the next name, so the read stops.
void ReadSetup(TppPrinterSetup& aSetup, TStream& aStream, std::vector<std::string>& aDefined) {
  TReader reader(aStream);
  while (!reader.EndOfList()) {
    std::string name = reader.ReadStr();
    const TPropInfo* p = aSetup.ClassType().FindProperty(name);
    if (p && p->Kind == TTypeKind::tkLString) {
      p->SetStr(&aSetup, reader.ReadString());
    } else if (p && p->Kind == TTypeKind::tkEnumeration) {
      p->SetOrd(&aSetup, p->EnumType->ValueOf(reader.ReadIdent()));
    } else if (p) {
      p->SetOrd(&aSetup, reader.ReadInteger());
    } else {
      reader.SetPropName(name);
      aSetup.DefineProperties(reader);
      ASSERT_TRUE(reader.PropTaken()) << name;
      aDefined.push_back(name);
    }
  }
}

}  // namespace

using ppPrinterSetupStreamTest = PrinterFixture;

TEST_F(ppPrinterSetupStreamTest, SetupIsStreamedAndReadBack) {
  TppPrinterSetup setup(nullptr);
  setup.SetDocumentName("Report");
  TMemoryStream stream;
  std::vector<std::string> published = WriteSetup(setup, stream);
  EXPECT_EQ(published, (std::vector<std::string>{"BinName", "DocumentName", "PaperName", "PrinterName"}));

  stream.SetPosition(0);
  TppRelative owner;
  // The owner is marked as reading before the setup is created and filled, and the mark is cleared
  // before the results are checked.
  owner.SetState(TComponentStateItem::csReading, true);
  TppPrinterSetup read(&owner);
  std::vector<std::string> defined;
  ReadSetup(read, stream, defined);
  EXPECT_EQ(defined, (std::vector<std::string>{"mmMarginBottom", "mmMarginLeft", "mmMarginRight", "mmMarginTop",
                                               "mmPaperHeight", "mmPaperWidth", "PaperSize"}));
  owner.SetState(TComponentStateItem::csReading, false);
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
  // Copies and Orientation appear because they were set here, unlike in the test above;
  // DocumentName was not set and is missing.
  EXPECT_EQ(published, (std::vector<std::string>{"BinName", "Copies", "Orientation", "PaperName", "PrinterName"}));

  // A reader that does not know the paper by name still finds it by its code.
  stream.SetPosition(0);
  TppRelative owner;
  owner.SetState(TComponentStateItem::csReading, true);
  TppPrinterSetup read(&owner);
  std::vector<std::string> defined;
  ReadSetup(read, stream, defined);
  owner.SetState(TComponentStateItem::csReading, false);
  read.SetPaperName("Custom");
  EXPECT_EQ(read.GetPaperName(), "A4");  // from the pending code 9
  EXPECT_EQ(read.GetOrientation(), TPrinterOrientation::poLandscape);
  // The long side of A4 in microns, as the orientation came back as landscape.
  EXPECT_EQ(read.PageDef()->mmWidth, 297000);
  EXPECT_EQ(read.GetCopies(), 2);
}
