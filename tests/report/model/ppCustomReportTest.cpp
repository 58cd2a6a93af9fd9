/*
 * Covers the report's layout model: the order of bands and groups, columns, user names, lookup,
 * update brackets, streaming, and the engine and template a report holds. The CustomReport fixture
 * builds a report on Form with a printable width of 190000 thousandths of a millimetre, the number
 * from which the column widths follow. AddBand and AddComponent attach parts that Form owns, and
 * helper classes answer designer questions or count name reads. The last tests swap global
 * factories, so they build their own form in an inner scope and reset the factory after it closes.
 */
#include "report/model/ppCustomReport.h"

#include <gtest/gtest.h>

#include "report/model/ppPrinterSetup.h"
#include "tests/report/model/LayoutFixture.h"
#include "tests/report/model/TestEngine.h"

using namespace layout_test;

namespace {

// A designer that answers every warning as told and keeps what it was asked.
class TAnsweringDesigner : public TppReportDesigner {
public:
  explicit TAnsweringDesigner(bool aAnswer) : Answer(aAnswer) {}
  TppFormDesigner* GetFormDesigner() override { return nullptr; }
  bool ConfirmWarning(const std::string& aMessage) override {
    Asked.push_back(aMessage);
    return Answer;
  }
  bool Answer;
  std::vector<std::string> Asked;
};

// A sub-report with its child report, under the class name the naming rule looks for.
class TSubReport : public TTestLabel {
  DECLARE_CLASSINFO()
public:
  // The child has no owner: it is a member and lives exactly as long as the sub-report.
  explicit TSubReport(TComponent* aOwner) : TTestLabel(aOwner), Child(nullptr) {}
  bool IsSubReport() const override { return true; }
  TppCustomReport* GetChildReport() const override { return const_cast<TTestReport*>(&Child); }
  TTestReport Child;
  // Published as a property further down, which lets code that knows nothing of this class find it
  // by name.
  bool ParentPrinterSetup = true;
};

// A label that counts how often its user name is read.
class TCountingLabel : public TTestLabel {
  DECLARE_CLASSINFO()
public:
  using TTestLabel::TTestLabel;
  std::string GetUserName() const override {
    ++Reads;
    return TTestLabel::GetUserName();
  }
  // Shared by all TCountingLabel objects, so a test sets it to 0 just before the work it measures.
  static inline int Reads = 0;
};

class CustomReport : public ::testing::Test {
protected:
  CustomReport() : Report(new TTestReport(&Form)) {
    Report->SetName("ppReport1");
    // Units of thousandths of a millimetre let the tests pass widths without conversion.
    Report->SetUnits(TppUnitType::utMMThousandths);
    TppPageDef* def = Report->GetPrinterSetup()->PageDef();
    def->mmWidth = 210000;
    def->mmMarginLeft = 10000;
    def->mmMarginRight = 10000;  // printable width 190000
  }
  template <class B>
  B* AddBand() {
    auto* band = new B(&Form);
    band->SetReport(Report);
    return band;
  }
  template <class C = TTestLabel>
  C* AddComponent(TppBand* aBand, int32_t aLeft = 0) {
    auto* c = new C(&Form);
    c->SetBand(aBand);
    c->SetmmLeft(aLeft);
    return c;
  }
  std::vector<std::string> BandClasses() const {
    std::vector<std::string> names;
    for (int i = 0; i < Report->BandCount(); ++i) names.push_back(Report->Bands(i)->ClassName());
    return names;
  }

  TRegisteredClasses Classes;
  // Declared after Classes so that Form, and with it the parts it owns, is destroyed while the
  // registered classes still exist.
  TComponent Form{nullptr};
  TTestReport* Report;
};

}  // namespace

// User names drop the leading Tpp of the registered class name: TppCountingLabel gives
// CountingLabel1, CountingLabel2 and so on.
IMPLEMENT_CLASSINFO(TCountingLabel, (TClassInfo::Define<TCountingLabel, TTestLabel>("TppCountingLabel")))
IMPLEMENT_CLASSINFO(TSubReport, (TClassInfo::Define<TSubReport, TTestLabel>("TppSubReport")
                                     .Property("ParentPrinterSetup", &TSubReport::ParentPrinterSetup)))

TEST_F(CustomReport, BandsSortByRankAndGroupBandsNestOuterFirst) {
  // Added out of order on purpose, so the expected sequence has to come from sorting.
  AddBand<TFooterBand>();
  AddBand<TDetailBand>();
  AddBand<THeaderBand>();
  AddBand<TTitleBand>();
  TppGroup* outer = AddGroup(*Report, &Form);
  TppGroup* inner = AddGroup(*Report, &Form);
  Report->SortBands();
  std::vector<TppBand*> expected = {Report->GetBand(ppbtTitle),          Report->GetBand(ppbtHeader),
                                    outer->HeaderBand(),                 inner->HeaderBand(),
                                    Report->GetBand(ppbtDetail),         inner->FooterBand(),
                                    outer->FooterBand(),                 Report->GetBand(ppbtFooter)};
  ASSERT_EQ(Report->BandCount(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Report->Bands(i), expected[i]) << i;
  EXPECT_EQ(Report->GetBand(ppbtGroupHeader, 1), inner->HeaderBand());
  EXPECT_EQ(Report->GetBand(ppbtGroupFooter, 0), outer->FooterBand());
  // The key is the rank and the group number, each padded with spaces to eight characters.
  EXPECT_EQ(inner->HeaderBand()->GetSortKey(), "       4       1");

  // Moving the inner group outward re-sorts its bands.
  Report->SetGroupIndex(inner, 0);
  // Inner now has group number 0: its header moves ahead of the other at index 2 and its footer
  // behind the other at 6, so the pairs still nest.
  EXPECT_EQ(Report->Bands(2), inner->HeaderBand());
  EXPECT_EQ(Report->Bands(6), inner->FooterBand());
}

TEST_F(CustomReport, RanksSortByTheirNumbersWhateverTheirWidth) {
  // As "%8d" text these sort the other way round.
  const std::vector<std::pair<TppBandRank, TppBandRank>> ordered = {
      {{6, -10}, {6, -5}},
      {{99999999, 5}, {100000000}},
      {{4, 7}, {4, 123456789}},
      {{5}, {5, 0}},
  };
  for (const auto& [low, high] : ordered) {
    // Compared as text, -5 would come before -10 because a space sorts below the minus sign, and
    // 100000000 before 99999999 because 1 is below 9.
    EXPECT_TRUE(ppBandRankLess(low, high));
    EXPECT_FALSE(ppBandRankLess(high, low));
    TTestReport report(&Form);
    // The higher rank joins first and no SortBands call follows, so joining alone must put the
    // bands in order.
    auto* b = new TRankBand(&Form, high);
    auto* a = new TRankBand(&Form, low);
    b->SetReport(&report);
    a->SetReport(&report);
    EXPECT_EQ(report.Bands(0), a);
    EXPECT_EQ(report.Bands(1), b);
    // Form owns the bands and outlives this local report, so they are freed before the report goes
    // out of scope.
    report.FreeBandsAndGroups();
  }
}

TEST_F(CustomReport, GetBandAnswersNilOutsideItsCodes) {
  AddBand<THeaderBand>();
  EXPECT_EQ(Report->GetBand(ppbtGroupHeader, 0), nullptr);
  EXPECT_EQ(Report->GetBand(ppbtFooter), nullptr);
  EXPECT_EQ(Report->GetBand(10), nullptr);
  EXPECT_EQ(Report->GetBand(-1), nullptr);
  EXPECT_NE(Report->GetBand(ppbtHeader), nullptr);
}

TEST_F(CustomReport, DefaultBandsFollowColumns) {
  Report->CreateDefaultBands();
  EXPECT_EQ(BandClasses(), (std::vector<std::string>{"TTestBand0", "TTestBand4", "TTestBand8"}));
  Report->CreateDefaultBands();  // a report with bands keeps them
  EXPECT_EQ(Report->BandCount(), 3);

  TTestReport two(&Form);
  // Set while the report has no bands, so the column header and footer seen below come from
  // CreateDefaultBands.
  two.SetColumns(2);
  two.CreateDefaultBands();
  std::vector<int> codes;
  for (int i = 0; i < two.BandCount(); ++i) codes.push_back(two.Bands(i)->GetBandTypeCode());
  EXPECT_EQ(codes, (std::vector<int>{ppbtHeader, ppbtColumnHeader, ppbtDetail, ppbtColumnFooter, ppbtFooter}));
  EXPECT_TRUE(two.Modified());
  EXPECT_EQ(two.Bands(0)->Caption(), "Band 0");
}

TEST_F(CustomReport, ColumnsWithoutDesignerAddColumnBandsAndAskNothing) {
  AddBand<TDetailBand>();
  Report->SetColumns(0);
  EXPECT_EQ(Report->Columns(), 1);
  Report->SetColumns(-3);
  EXPECT_EQ(Report->Columns(), 1);
  TTestLabel* far = AddComponent(Report->GetBand(ppbtDetail), 150000);

  Report->SetColumns(3);
  EXPECT_EQ(Report->Columns(), 3);
  // Integer division drops the remainder: 190000 / 3 is 63333, and the detail band prints at the
  // same width.
  EXPECT_EQ(Report->mmColumnWidth(), 190000 / 3);
  EXPECT_NE(Report->GetBand(ppbtColumnHeader), nullptr);
  EXPECT_NE(Report->GetBand(ppbtColumnFooter), nullptr);
  EXPECT_EQ(Report->GetBand(ppbtDetail)->IndexOfObject(far), 0);  // nothing deleted without a designer
  EXPECT_EQ(Report->GetBand(ppbtDetail)->GetPrintWidth(), 190000 / 3);
}

TEST_F(CustomReport, ColumnWidthClampsAndReducesColumns) {
  AddBand<TDetailBand>();
  Report->SetColumns(2);
  // Two columns of 80000 need 160000 and fit in 190000, so the count stays; two of 100000 would
  // need 200000, so it falls to 1. A width above 190000 is cut to it.
  Report->SetColumnWidth(80000);
  EXPECT_EQ(Report->Columns(), 2);
  EXPECT_EQ(Report->mmColumnWidth(), 80000);
  Report->SetColumnWidth(100000);
  EXPECT_EQ(Report->Columns(), 1);
  Report->SetColumnWidth(500000);
  EXPECT_EQ(Report->mmColumnWidth(), 190000);

  Report->SetColumns(2);
  Report->SetColumnWidth(0);
  EXPECT_EQ(Report->Columns(), 1);
}

TEST_F(CustomReport, DesignerConfirmsDeletionsAndCancelRestores) {
  TDetailBand* detail = AddBand<TDetailBand>();
  // Both components start beyond the later column width of 95000, so the right anchor is what
  // separates them.
  AddComponent(detail, 120000);
  auto* anchored = AddComponent(detail, 150000);
  anchored->SetAnchors({TppAnchorType::atRight, TppAnchorType::atTop});

  TAnsweringDesigner cancel(false);
  Report->SetReportDesigner(&cancel);
  Report->SetColumns(2);
  EXPECT_EQ(cancel.Asked, (std::vector<std::string>{ppLoadStr(292)}));
  // A refused warning undoes the whole change: the count returns to 1, the width to its unset 0,
  // and both components stay.
  EXPECT_EQ(Report->Columns(), 1);
  EXPECT_EQ(Report->mmColumnWidth(), 0);
  EXPECT_EQ(detail->ObjectCount(), 2);

  TAnsweringDesigner ok(true);
  Report->SetReportDesigner(&ok);
  Report->SetColumns(2);
  EXPECT_EQ(Report->Columns(), 2);
  ASSERT_EQ(detail->ObjectCount(), 1);  // beyond the column width, unless anchored right
  EXPECT_EQ(detail->Objects(0), anchored);
  // The designers are locals, so the report lets go of them before they are destroyed.
  Report->SetReportDesigner(nullptr);
}

TEST_F(CustomReport, OneColumnAgainAsksBeforeFreeingFilledColumnBands) {
  AddBand<TDetailBand>();
  Report->SetColumns(2);
  // A component in a column band makes removing that band destructive, which is why the designer
  // is asked.
  AddComponent(Report->GetBand(ppbtColumnHeader));
  TAnsweringDesigner cancel(false);
  Report->SetReportDesigner(&cancel);
  Report->SetColumns(1);
  EXPECT_EQ(cancel.Asked, (std::vector<std::string>{ppLoadStr(294)}));
  EXPECT_EQ(Report->Columns(), 2);
  TAnsweringDesigner ok(true);
  Report->SetReportDesigner(&ok);
  Report->SetColumns(1);
  EXPECT_EQ(Report->Columns(), 1);
  EXPECT_EQ(Report->GetBand(ppbtColumnHeader), nullptr);
  EXPECT_EQ(Report->GetBand(ppbtColumnFooter), nullptr);
  Report->SetReportDesigner(nullptr);
}

TEST_F(CustomReport, ColumnPositionsShowUnitsAndStoreMicrons) {
  Report->SetUnits(TppUnitType::utMillimeters);
  TStringList lines;
  lines.SetText("10\n95.5\nabc\n");
  // Positions are typed in report units and stored in thousandths of a millimetre: 95.5 becomes
  // 95500, and text that is no number becomes 0.
  Report->SetColumnPositions(&lines);
  EXPECT_EQ(Report->StoredColumnPositions().Text(), "10000\r\n95500\r\n0\r\n");
  TStrings* shown = Report->GetColumnPositions();
  EXPECT_EQ(shown->Strings(0), "10");
  EXPECT_EQ(shown->Strings(1), "95.5");
}

TEST_F(CustomReport, NoDataBehaviorsKeepOneBlankKind) {
  using N = TppNoDataBehaviorType;
  // The two blank kinds exclude each other, and each row ends with exactly one of them. If the new
  // set names both, the one not held before wins: asking for both from ndBlankPage leaves
  // ndBlankReport, and the other way round. If it names neither, ndBlankPage comes back.
  // ndMessageOnPage stays beside ndBlankReport but is dropped when the result is ndBlankPage, as
  // in the second row.
  const struct {
    TppNoDataBehaviors Before, Set, After;
  } cases[] = {
      {{N::ndBlankPage}, {}, {N::ndBlankPage}},
      {{N::ndBlankPage}, {N::ndBlankPage, N::ndMessageOnPage}, {N::ndBlankPage}},
      {{N::ndBlankPage}, {N::ndMessageDialog, N::ndBlankReport}, {N::ndMessageDialog, N::ndBlankReport}},
      {{N::ndBlankPage}, {N::ndBlankReport, N::ndBlankPage}, {N::ndBlankReport}},
      {{N::ndBlankReport}, {N::ndBlankPage, N::ndBlankReport}, {N::ndBlankPage}},
      {{N::ndBlankReport}, {N::ndMessageOnPage}, {N::ndBlankPage}},
      {{N::ndBlankReport}, {N::ndMessageOnPage, N::ndBlankReport}, {N::ndMessageOnPage, N::ndBlankReport}},
  };
  for (const auto& c : cases) {
    TTestReport report(&Form);
    report.SetNoDataBehaviors(c.Before);
    report.SetNoDataBehaviors(c.Set);
    EXPECT_EQ(report.NoDataBehaviors(), c.After);
  }
}

TEST_F(CustomReport, GeneratedUserNamesFillTheFirstGap) {
  TDetailBand* detail = AddBand<TDetailBand>();
  std::vector<TTestLabel*> labels;
  for (int i = 0; i < 4; ++i) labels.push_back(AddComponent(detail));
  EXPECT_EQ(labels[0]->GetUserName(), "TestLabel1");
  EXPECT_EQ(labels[3]->GetUserName(), "TestLabel4");
  // The lowest free number is used: deleting the third label frees 3, and with 4 taken the next
  // after that is 5.
  delete labels[2];
  EXPECT_EQ(AddComponent(detail)->GetUserName(), "TestLabel3");
  EXPECT_EQ(AddComponent(detail)->GetUserName(), "TestLabel5");
  // Other classes number on their own.
  EXPECT_EQ(AddComponent<TTestVariable>(detail)->GetUserName(), "TestVariable1");
  EXPECT_EQ(Report->GetUserName(), "Report");
}

// The names already in the band and the user name a new label is given: the
// number is what StrToIntDef reads after the case-sensitive class base.
struct TGeneratedNameCase {
  std::vector<std::string> Taken;
  const char* Expected;
};

TEST_F(CustomReport, GeneratedUserNamesReadNumbersAsStrToIntDefDoes) {
  TDetailBand* detail = AddBand<TDetailBand>();
  // Letters after the class base can still be a number: x2, 0x3, X4 and 0X5 are hexadecimal, so
  // the first row has 1 to 5 taken and gives 6. The base itself must match in case, so
  // TESTLABEL0x2 does not take 2. In the third row 02 reads as 2, while 3x and _3 are no numbers,
  // which leaves 3 free. In the fifth, 4294967298 is 2 to the power 32 plus 2 and would wrap to 2
  // if cut to 32 bits.
  const TGeneratedNameCase cases[] = {
      {{"TestLabel1", "TestLabelx2", "TestLabel0x3", "TestLabelX4", "TestLabel0X5"}, "TestLabel6"},
      {{"TestLabel1", "TESTLABEL0x2", "testlabel03"}, "TestLabel2"},
      {{"TestLabel1", "TestLabel02", "TestLabel3x", "TestLabel_3", "TestLabel0"}, "TestLabel3"},
      {{"TestLabelx1", "TestLabelx0002", "TestLabel0x3", "TestLabelxa", "TestLabelxFFFFFFFF"}, "TestLabel4"},
      // Beyond 32 bits a number reads as none rather than wrapping.
      {{"TestLabel1", "TestLabelx100000002", "TestLabel4294967298", "TestLabel2147483648"}, "TestLabel2"},
      {{"TestLabel", "TestLabelTestLabel1", "XTestLabel1"}, "TestLabel1"},
  };
  for (const TGeneratedNameCase& c : cases) {
    std::vector<TTestLabel*> taken;
    for (const std::string& name : c.Taken) {
      taken.push_back(AddComponent(detail));
      taken.back()->SetUserName(name);
    }
    TTestLabel* added = AddComponent(detail);
    // The second taken name labels a failure, so a case needs at least two names.
    EXPECT_EQ(added->GetUserName(), c.Expected) << c.Taken[1];
    // The band is emptied so that the names of one case do not count in the next.
    delete added;
    for (TTestLabel* label : taken) delete label;
  }
}

TEST_F(CustomReport, GeneratedUserNamesCountTheClassAndItsDescendants) {
  TDetailBand* detail = AddBand<TDetailBand>();
  AddComponent<TTestText>(detail)->SetUserName("TestLabel1");  // a text is a label
  AddComponent<TTestLabel>(detail)->SetUserName("TestText1");   // a label is no text
  EXPECT_EQ(AddComponent<TTestLabel>(detail)->GetUserName(), "TestLabel2");
  TTestText text;
  std::string name;
  Report->GenerateUserName(&text, name);
  EXPECT_EQ(name, "TestText1");
}

TEST_F(CustomReport, GeneratedUserNamesFollowRenamesMovesAndOtherReports) {
  TDetailBand* detail = AddBand<TDetailBand>();
  std::vector<TTestLabel*> labels;
  for (int i = 0; i < 3; ++i) labels.push_back(AddComponent(detail));
  // Renaming gives the number back: 2 becomes free here, and 1 when the first label moves to 5.
  labels[1]->SetUserName("Total");
  EXPECT_EQ(AddComponent(detail)->GetUserName(), "TestLabel2");
  labels[0]->SetUserName("TestLabel5");
  EXPECT_EQ(AddComponent(detail)->GetUserName(), "TestLabel1");
  labels[1]->SetUserName("TestLabel4");
  EXPECT_EQ(AddComponent(detail)->GetUserName(), "TestLabel6");
  // Renaming a label to its own number keeps it.
  std::string same = labels[2]->GetUserName();
  // The component's own name is left out of the search, or 3 would look taken and the result would
  // jump to 7.
  Report->GenerateUserName(labels[2], same);
  EXPECT_EQ(same, "TestLabel3");

  TTestReport other(&Form);
  auto* otherBand = new TDetailBand(&Form);
  otherBand->SetReport(&other);
  labels[2]->SetBand(otherBand);  // other reports' components do not count
  EXPECT_EQ(AddComponent(detail)->GetUserName(), "TestLabel3");
  other.FreeBandsAndGroups();
}

TEST_F(CustomReport, GeneratingUserNamesReadsEachNameAFewTimes) {
  TDetailBand* detail = AddBand<TDetailBand>();
  TCountingLabel::Reads = 0;
  for (int i = 0; i < 300; ++i) AddComponent<TCountingLabel>(detail);
  EXPECT_EQ(detail->Objects(299)->GetUserName(), "CountingLabel300");
  EXPECT_LT(TCountingLabel::Reads, 300 * 10);  // every name for every label would be 45,000
}

TEST_F(CustomReport, SubReportsNumberAcrossTheWholeTree) {
  TDetailBand* detail = AddBand<TDetailBand>();
  auto* outer = AddComponent<TSubReport>(detail);
  EXPECT_EQ(outer->GetUserName(), "SubReport1");
  // Main ties the child to the top report, where the numbering starts, so a sub-report inside the
  // child sees that SubReport1 is taken and becomes SubReport2.
  outer->Child.Main = Report;
  auto* childBand = new TDetailBand(&Form);
  childBand->SetReport(&outer->Child);
  auto* inner = new TSubReport(&Form);
  inner->Child.Main = Report;
  inner->SetBand(childBand);
  EXPECT_EQ(inner->GetUserName(), "SubReport2");
  delete inner;
  outer->Child.FreeBandsAndGroups();
}

TEST_F(CustomReport, ChildReportsFollowingTheirParentTakeItsPrinterSetup) {
  TDetailBand* detail = AddBand<TDetailBand>();
  auto* following = AddComponent<TSubReport>(detail);
  auto* own = AddComponent<TSubReport>(detail);
  own->ParentPrinterSetup = false;
  TppPrinterSetup setup(nullptr);
  setup.Assign(Report->GetPrinterSetup());
  setup.SetCopies(3);
  // Setting the parent's setup passes it on to child reports whose sub-report has
  // ParentPrinterSetup true; the other child keeps its own single copy.
  Report->SetPrinterSetup(&setup);
  EXPECT_EQ(following->Child.GetPrinterSetup()->GetCopies(), 3);
  EXPECT_EQ(own->Child.GetPrinterSetup()->GetCopies(), 1);
}

TEST_F(CustomReport, RenamingADesignedReportRenamesItsPrefixedParts) {
  TDetailBand* detail = AddBand<TDetailBand>();
  TTestLabel* prefixed = AddComponent(detail);
  prefixed->SetName("ppReport1Label1");
  TTestLabel* plain = AddComponent(detail);
  plain->SetName("Total");
  Report->SetName("ppInvoice");  // not designed: parts keep their names
  EXPECT_EQ(prefixed->Name(), "ppReport1Label1");
  // The old prefix has to be back before the second rename, because parts are matched by the
  // report's current name: ppReport1Label1 keeps Label1 and gets the new start.
  Report->SetName("ppReport1");
  Report->AddState(ppstDesignShown);
  Report->SetName("ppInvoice");
  EXPECT_EQ(prefixed->Name(), "ppInvoiceLabel1");
  EXPECT_EQ(plain->Name(), "Total");
}

TEST_F(CustomReport, FindUserNameStaysInsideTheReport) {
  TDetailBand* detail = AddBand<TDetailBand>();
  TTestLabel* label = AddComponent(detail);
  // Lookup ignores case, and the report answers to its own user name as well.
  EXPECT_EQ(Report->FindUserName("testlabel1"), label);
  EXPECT_EQ(Report->FindUserName("REPORT"), Report);

  TTestReport other(&Form);
  auto* otherBand = new TDetailBand(&Form);
  otherBand->SetReport(&other);
  auto* foreign = new TTestLabel(&Form);
  foreign->SetBand(otherBand);
  foreign->SetUserName("Elsewhere");
  // Form owns both reports' labels, so the result depends on which report the band belongs to, not
  // on the owner.
  EXPECT_EQ(Report->FindUserName("Elsewhere"), nullptr);
  other.FreeBandsAndGroups();
}

TEST_F(CustomReport, FindingAUserNameReadsOnlyTheComponentsThatCarryIt) {
  TDetailBand* detail = AddBand<TDetailBand>();
  std::vector<TCountingLabel*> labels;
  for (int i = 0; i < 300; ++i) {
    labels.push_back(AddComponent<TCountingLabel>(detail));
    labels.back()->SetUserName("Item" + std::to_string(i));
  }
  TCountingLabel::Reads = 0;
  EXPECT_EQ(Report->FindUserName("ITEM123"), labels[123]);
  EXPECT_EQ(Report->FindUserName("Missing"), nullptr);
  EXPECT_EQ(TppCommunicator::FindUserNameIn("item7", &Form), labels[7]);
  // Six reads for three searches, one of them a miss; walking the labels in order would take 124
  // reads to reach labels[123].
  EXPECT_LE(TCountingLabel::Reads, 6);
}

TEST_F(CustomReport, FindUserNameFollowsRenamesAndMoves) {
  THeaderBand* header = AddBand<THeaderBand>();
  TDetailBand* detail = AddBand<TDetailBand>();
  TTestLabel* label = AddComponent(detail);
  label->SetUserName("Amount");
  label->SetUserName("Total");
  // A rename must take the old name out of the lookup as well as put the new one in.
  EXPECT_EQ(Report->FindUserName("Amount"), nullptr);
  EXPECT_EQ(Report->FindUserName("total"), label);
  label->SetBand(header);
  EXPECT_EQ(Report->FindUserName("Total"), label);
  // Leaving the band, or the band leaving the report, takes the name out of reach; coming back
  // restores it without a new SetUserName.
  label->SetBand(nullptr);
  EXPECT_EQ(Report->FindUserName("Total"), nullptr);
  label->SetBand(detail);
  detail->SetReport(nullptr);
  EXPECT_EQ(Report->FindUserName("Total"), nullptr);
  detail->SetReport(Report);
  EXPECT_EQ(Report->FindUserName("Total"), label);
  delete label;
  EXPECT_EQ(Report->FindUserName("Total"), nullptr);
  // Neither the report nor the owner may still hold the deleted label, or the lookup would return
  // a dangling pointer.
  EXPECT_EQ(TppCommunicator::FindUserNameIn("Total", &Form), nullptr);
}

TEST_F(CustomReport, OwnersFindAUserNameSharedByTwoReportsInOwningOrder) {
  TDetailBand* detail = AddBand<TDetailBand>();
  TTestReport other(&Form);
  auto* otherBand = new TDetailBand(&Form);
  otherBand->SetReport(&other);
  auto* foreign = new TTestLabel(&Form);
  foreign->SetBand(otherBand);
  foreign->SetUserName("Shared");
  TTestLabel* own = AddComponent(detail);
  own->SetUserName("Shared");  // other reports' components do not count
  EXPECT_EQ(own->GetUserName(), "Shared");
  EXPECT_EQ(Report->FindUserName("Shared"), own);
  EXPECT_EQ(other.FindUserName("Shared"), foreign);
  // Foreign was created first, so it stands ahead of own in Form and is found until it is deleted.
  EXPECT_EQ(TppCommunicator::FindUserNameIn("shared", &Form), foreign);
  delete foreign;
  EXPECT_EQ(TppCommunicator::FindUserNameIn("shared", &Form), own);
  other.FreeBandsAndGroups();
}

TEST_F(CustomReport, UpdateBracketsNestAndHoldModified) {
  Report->SetModified(false);
  Report->BeginUpdate();
  Report->BeginUpdate();
  EXPECT_TRUE(Report->HasState(ppstReportUpdating));
  Report->SetModified(true);
  EXPECT_FALSE(Report->Modified());
  Report->EndUpdate();
  EXPECT_TRUE(Report->HasState(ppstReportUpdating));
  Report->EndUpdate();
  Report->EndUpdate();  // at 0: nothing
  EXPECT_FALSE(Report->HasState(ppstReportUpdating));
  Report->SetModified(true);
  EXPECT_TRUE(Report->Modified());
}

TEST_F(CustomReport, FindObjectByNameIsCaseSensitive) {
  AddBand<THeaderBand>();
  TDetailBand* detail = AddBand<TDetailBand>();
  AddComponent(detail);
  TTestLabel* second = AddComponent(detail);
  second->SetName("Total");
  int band = -1, object = -1;
  EXPECT_TRUE(Report->FindObjectByName("Total", band, object));
  // The header sorts ahead of the detail band, so detail is band 1, and Total is the second
  // component in it.
  EXPECT_EQ(band, 1);
  EXPECT_EQ(object, 1);
  EXPECT_FALSE(Report->FindObjectByName("total", band, object));
  // A miss writes 0 to both, which is also a valid position, so a caller has to go by the return
  // value.
  EXPECT_EQ(band, 0);
  EXPECT_EQ(object, 0);
}

TEST_F(CustomReport, LayoutStreamsInBothFormsAndReadsBackEqual) {
  Report->SetColumns(2);
  Report->SetPageLimit(3);
  Report->SetPassSetting(TppPassSettingType::psTwoPass);
  Report->SetNoDataBehaviors({TppNoDataBehaviorType::ndMessageDialog, TppNoDataBehaviorType::ndBlankReport});
  THeaderBand* header = AddBand<THeaderBand>();
  TDetailBand* detail = AddBand<TDetailBand>();
  header->SetmmHeight(20000);
  header->SetSave(true);
  TppGroup* group = AddGroup(*Report, &Form);
  group->SetUserName("Group1");  // published: a group read without one is given one
  group->HeaderBand()->SetmmHeight(7000);
  auto* text = AddComponent<TTestText>(detail, 1000);
  text->SetCaption("\xB3\x5C\xA5\x5C");  // Big5 with trail byte 0x5C
  text->SetSave(true);
  auto* second = AddComponent<TTestText>(detail, 2000);
  second->SetSave(true);
  // Puts second ahead of text in the save order while it stays behind it in the object order, so
  // the two orders can be told apart.
  second->SetSaveOrder(0);
  auto* inGroup = AddComponent(group->HeaderBand(), 3000);
  inGroup->SetAnchors({TppAnchorType::atLeft, TppAnchorType::atBottom});
  inGroup->SetmmBounds(3000, 1500, 40000, 5000);
  TStringList positions;
  positions.SetText("10000\n100000\n");
  Report->SetColumnPositions(&positions);

  const std::string binary = WriteReport(Form, *Report);
  for (const std::string& stream : {binary, TextToBinary(BinaryToText(binary))}) {
    TComponent form(nullptr);
    TppCustomReport* read = ReadReport(form, stream);
    ASSERT_NE(read, nullptr);
    // Writing the read report again must give the same bytes, which also covers properties not
    // checked one by one below.
    EXPECT_EQ(WriteReport(form, *read), binary);
    EXPECT_EQ(read->Columns(), 2);
    EXPECT_EQ(read->mmColumnWidth(), 95000);
    EXPECT_EQ(read->PageLimit(), 3);
    EXPECT_EQ(read->PassSetting(), TppPassSettingType::psTwoPass);
    ASSERT_EQ(read->GroupCount(), 1);
    ASSERT_EQ(read->BandCount(), 4);  // no column bands: the report had none when it got its columns
    TppBand* readDetail = read->GetBand(ppbtDetail);
    ASSERT_EQ(readDetail->ObjectCount(), 2);
    // 0x5C is also the ASCII backslash, so the caption survives only if its bytes go through the
    // text form unchanged.
    EXPECT_EQ(readDetail->Objects(0)->CaptionValue(), text->CaptionValue());
    ASSERT_EQ(readDetail->SaveCount(), 2);
    EXPECT_EQ(readDetail->Saves(0)->Name(), second->Name());  // the stored save order wins
    TppBand* readGroupHeader = read->GetBand(ppbtGroupHeader, 0);
    EXPECT_EQ(readGroupHeader->mmHeight(), 7000);
    ASSERT_EQ(readGroupHeader->ObjectCount(), 1);
    TppComponent* readInGroup = readGroupHeader->Objects(0);
    EXPECT_EQ(readInGroup->BandType(), ppbtGroupHeader);
    EXPECT_EQ(readInGroup->GroupNo(), 0);
    EXPECT_EQ(readInGroup->mmTop(), 1500);
    EXPECT_EQ(readInGroup->GetUserName(), inGroup->GetUserName());
    EXPECT_EQ(read->StoredColumnPositions().Text(), "10000\r\n100000\r\n");
  }
  EXPECT_NE(BinaryToText(binary).find("mmColumnWidth = 95000"), std::string::npos);
}

TEST(TppStrUtils, LeftStrCountsCharactersNotBytes) {
  // The literal is split before B because B is a hex digit and would otherwise be read as part of
  // the \x5C escape.
  const std::string big5 = "A\xB3\x5C\xA5\x5C" "B";  // A, two Big5 characters with trail byte 0x5C, B
  // Two characters are three bytes here: A and one two-byte character. A count past the end
  // returns the whole string.
  EXPECT_EQ(TppStrUtils::LeftStr(big5, 2), "A\xB3\x5C");
  EXPECT_EQ(TppStrUtils::LeftStr(big5, 9), big5);
  EXPECT_EQ(TppStrUtils::LeftStr(big5, 0), "");
  EXPECT_EQ(TppMath::Max(-3, 2), 2);
}

namespace {

// The test generator, which also tells whether it was stopped before being freed.
class TFakeEngine : public TTestEngine {
public:
  // The factory gives the object straight to the report, so Last is how a test gets at it.
  explicit TFakeEngine(TppCustomReport* aReport) : TTestEngine(aReport) { Last = this; }
  ~TFakeEngine() override {
    ++Freed;
    StoppedWhenFreed = Stop();
  }
  void SetBusy(bool aValue) { FBusy = aValue; }
  static inline TFakeEngine* Last = nullptr;
  static inline int Freed = 0;
  static inline bool StoppedWhenFreed = false;
};

// Sees the engine's page hooks reach the report's own operations.
class TPagingReport : public TTestReport {
public:
  using TTestReport::TTestReport;
  void EndPage(TObject*) override { ++Ended; }
  void SendPage(TObject*) override { ++Sent; }
  int Ended = 0;
  int Sent = 0;
};

}  // namespace

TEST(CustomReportEngine, TheReportDrivesTheEngineItOwns) {
  TRegisteredClasses classes;
  // Must be in place before the report is built, since the report gets its engine from the factory
  // then.
  TppEngineFactory before =
      ppSetEngineFactory([](TppCustomReport* aReport) { return std::make_unique<TFakeEngine>(aReport); });
  {
    TComponent form(nullptr);
    auto* report = new TPagingReport(&form);
    TFakeEngine* engine = TFakeEngine::Last;
    ASSERT_EQ(report->Engine(), engine);
    EXPECT_EQ(engine->Report(), report);
    engine->DoEndPage();
    engine->DoSendPage();
    EXPECT_EQ(report->Ended, 1);
    EXPECT_EQ(report->Sent, 1);

    const int resets = engine->Resets;
    report->SetPageLimit(2);
    EXPECT_EQ(engine->Resets, resets + 1);
    report->SetState(TComponentStateItem::csLoading, true);
    report->SetPageLimit(3);
    report->SetState(TComponentStateItem::csLoading, false);
    EXPECT_EQ(engine->Resets, resets + 1);  // no engine reset while loading

    report->AddState(ppstWorkspace);
    // The qualified call is needed because TppCustomEngine has a HasState of its own for
    // generation bits; this one reads the state the report passed on.
    EXPECT_TRUE(engine->TppCacheable::HasState(ppstWorkspace));
    EXPECT_FALSE(report->IsPageOutputNeeded());
    auto* band = new TDetailBand(&form);
    band->SetReport(report);
    EXPECT_FALSE(band->IsPageOutputNeeded());

    engine->SetBusy(true);
    TFakeEngine::Freed = 0;
    delete report;
    EXPECT_EQ(TFakeEngine::Freed, 1);
    EXPECT_TRUE(TFakeEngine::StoppedWhenFreed);  // freed while generating: told to stop first
  }
  ppSetEngineFactory(std::move(before));
}

namespace {

// A template object that remembers the file format its report is saved in.
class TFakeTemplate : public TPersistent {
  DECLARE_CLASSINFO()
public:
  void Assign(const TPersistent* aSource) override {
    if (auto* other = dynamic_cast<const TFakeTemplate*>(aSource)) Format = other->Format;
  }
  static TPersistent* Make(TppCustomReport&) { return new TFakeTemplate; }
  std::string Format = "ftBinary";
};

}  // namespace

IMPLEMENT_CLASSINFO(TFakeTemplate, (TClassInfo::Define<TFakeTemplate, TPersistent>("TFakeTemplate")
                                        .Property("Format", &TFakeTemplate::Format)))

TEST(CustomReportTemplate, TheOwnedTemplateStreamsWithTheReport) {
  TRegisteredClasses classes;
  ppSetTemplateFactory(&TFakeTemplate::Make);
  {
    TComponent form(nullptr);
    auto* report = new TTestReport(&form);
    report->SetName("ppReport1");
    TFakeTemplate source;
    // Differs from the default ftBinary, so finding it in the stream and in the read report shows
    // the value was carried over.
    source.Format = "ftASCII";
    report->SetTemplate(&source);
    const std::string binary = WriteReport(form, *report);
    EXPECT_NE(BinaryToText(binary).find("Template.Format = 'ftASCII'"), std::string::npos);
    TComponent other(nullptr);
    TppCustomReport* read = ReadReport(other, binary);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<TFakeTemplate*>(read->GetTemplate())->Format, "ftASCII");
  }
  ppSetTemplateFactory(nullptr);
}
