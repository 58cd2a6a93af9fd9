/*
 * Tests a band within a report: its height and top, its object, variable and save lists, the
 * conversion of old templates and the binding of print handlers by name. The Band fixture builds a
 * form that owns a report and a detail band, and Add puts further components on that band.
 * TBandListener subscribes to the band's events, records them and answers through their parameter
 * lists, so a test can watch a change or refuse it. Several tests switch csReading on and off by
 * hand to imitate loading from a stream.
 */
#include "report/model/ppBand.h"

#include <gtest/gtest.h>

#include <functional>

#include "report/model/ppPrinterSetup.h"
#include "report/model/raParamList.h"
#include "tests/report/model/LayoutFixture.h"

using namespace layout_test;

namespace {

// Hears a band's events and may answer through their parameter lists.
class TBandListener : public TppCommunicator {
public:
  // The event mask is filled before the listener subscribes, so the subject never sees it with a
  // half-built mask.
  explicit TBandListener(TppCommunicator& aSubject) {
    for (TppEventID id : {TppEventID::evBandHeightChanging, TppEventID::evBandHeightChanged,
                          TppEventID::evBandTopRequested, TppEventID::evBandTopChanged, TppEventID::evComponentAdded,
                          TppEventID::evComponentRemoved})
      EventMask().Include(id);
    aSubject.AddEventNotify(this);
  }
  // Parameters work in both directions: NewHeight and OldHeight are read, while IsValid and the
  // Value of a top request are written back as the answer. For evBandTopChanged, Value is input
  // instead.
  void EventNotify(TppCommunicator*, TppEventID aId, TraParamList* aParams) override {
    Heard.push_back(ppEventNo(aId));
    if (aId == TppEventID::evBandHeightChanging) {
      ProposedHeight = aParams->Get<int32_t>(aParams->IndexOf("NewHeight"));
      aParams->Set<bool>(aParams->IndexOf("IsValid"), Accept);
    }
    if (aId == TppEventID::evBandHeightChanged) OldHeight = aParams->Get<int32_t>(aParams->IndexOf("OldHeight"));
    if (aId == TppEventID::evBandTopRequested) aParams->Set<int32_t>(aParams->IndexOf("Value"), 96);
    if (aId == TppEventID::evBandTopChanged) NewTop = aParams->Get<int32_t>(aParams->IndexOf("Value"));
  }
  std::vector<int> Heard;
  bool Accept = true;
  int32_t ProposedHeight = -1;
  int32_t OldHeight = -1;
  int32_t NewTop = -1;
};

// An owner of reports that publishes handlers, as a form does.
class TBandOwner : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TBandOwner(TComponent* aOwner = nullptr) : TComponent(aOwner) {}
  void HeaderPrint(TObject*) { ++Printed; }
  void WrongPrint(TObject*, int) {}
  int Printed = 0;
};

// Global because the warning hook is a plain function pointer and cannot carry a test object.
// Tests clear it before counting.
std::vector<std::string> Warnings;
void CollectWarning(const std::string& aMessage) { Warnings.push_back(aMessage); }

// Member order matters: Form must exist before the constructor passes it to Report and Detail as
// owner. Classes comes first, so the registrations outlast the form and the components it owns.
class Band : public ::testing::Test {
protected:
  Band() : Report(new TTestReport(&Form)), Detail(new TDetailBand(&Form)) {
    Report->SetUnits(TppUnitType::utMMThousandths);
    TppPageDef* def = Report->GetPrinterSetup()->PageDef();
    def->mmWidth = 210000;
    // Leaves a printable width of 210000 - 2 * 10000 = 190000, which NewBandIsHalfAnInchHigh
    // expects.
    def->mmMarginLeft = def->mmMarginRight = 10000;
    Detail->SetReport(Report);
  }
  // The form owns the new component, while SetBand makes it a member of Detail; the two ties are
  // separate, so leaving the band does not free it.
  template <class C = TTestLabel>
  C* Add() {
    auto* c = new C(&Form);
    c->SetBand(Detail);
    return c;
  }
  TRegisteredClasses Classes;
  TBandOwner Form;
  TTestReport* Report;
  TDetailBand* Detail;
};

}  // namespace

IMPLEMENT_CLASSINFO(TBandOwner, (TClassInfo::Define<TBandOwner, TComponent>("TBandOwner")
                                     .Handler("HeaderPrint", &TBandOwner::HeaderPrint)
                                     .Handler("WrongPrint", &TBandOwner::WrongPrint)))

TEST_F(Band, NewBandIsHalfAnInchHigh) {
  TDetailBand band;
  // 50 pixels at 96 per inch: 50 / 96 * 25400 = 13229 thousandths of a millimetre, or 0.5208 inch.
  EXPECT_EQ(band.mmHeight(), 13229);
  EXPECT_FLOAT_EQ(band.GetHeight(), 0.5208f);
  EXPECT_EQ(band.GetPrintWidth(), 0);  // without report
  EXPECT_EQ(Detail->GetPrintWidth(), 190000);
  EXPECT_EQ(Detail->GetIndex(), 0);
  EXPECT_EQ(band.GetIndex(), -1);
}

TEST_F(Band, HeightChangesAskListenersAndClampNegatives) {
  TBandListener listener(*Detail);
  auto* bottom = Add();
  bottom->SetAnchors({TppAnchorType::atLeft, TppAnchorType::atBottom});
  Detail->SetmmHeight(20000);
  bottom->SetmmTop(15000);
  const int resets = Report->ResetCount;

  Detail->SetmmHeight(26000);
  EXPECT_EQ(listener.ProposedHeight, 26000);
  EXPECT_EQ(listener.OldHeight, 20000);
  // The band grew by 26000 - 20000 = 6000, so the top moves from 15000 to 21000 and the distance
  // to the bottom edge stays the same.
  EXPECT_EQ(bottom->mmTop(), 21000);  // anchored to the bottom edge

  Detail->SetmmHeight(-5);
  EXPECT_EQ(Detail->mmHeight(), 0);

  listener.Accept = false;
  Detail->SetmmHeight(30000);
  EXPECT_EQ(Detail->mmHeight(), 0);
  // Three height assignments follow the snapshot, the last of them refused, so more than two
  // resets are expected.
  EXPECT_GT(Report->ResetCount, resets + 2);  // a refused change still resets
  // The accepted changes are those to 20000, 26000 and 0; the refused 30000 must not be announced
  // as changed.
  EXPECT_EQ(std::count(listener.Heard.begin(), listener.Heard.end(), ppEventNo(TppEventID::evBandHeightChanged)), 3);
}

TEST_F(Band, StretchingComponentMakesTheBandDynamicOutsideReading) {
  Add<TTestStretcher>();
  EXPECT_EQ(Detail->PrintHeight(), TppPrintHeightType::phDynamic);

  auto* reading = new TDetailBand(&Form);
  reading->SetReport(Report);
  reading->SetState(TComponentStateItem::csReading, true);
  auto* stretcher = new TTestStretcher(&Form);
  stretcher->SetBand(reading);
  reading->SetState(TComponentStateItem::csReading, false);
  EXPECT_EQ(reading->PrintHeight(), TppPrintHeightType::phStatic);
  EXPECT_EQ(stretcher->GetUserName(), "");  // no generated name while reading
}

TEST_F(Band, MoveObjectClampsTheTarget) {
  TTestLabel* first = Add();
  Add();
  Add();
  // Three objects give indexes 0 to 2, so a target of 10 ends at 2, the front.
  Detail->MoveObject(0, 10);
  EXPECT_EQ(Detail->IndexOfObject(first), 2);
  first->SendToBack();
  EXPECT_EQ(Detail->IndexOfObject(first), 0);
  first->BringToFront();
  EXPECT_EQ(Detail->IndexOfObject(first), 2);
}

TEST_F(Band, SideListsFollowMembership) {
  TBandListener listener(*Detail);
  auto* variable = Add<TTestVariable>();
  auto* text = Add<TTestText>();
  text->SetSave(true);
  auto* other = Add<TTestText>();
  other->SetSave(true);
  EXPECT_EQ(Detail->VariableCount(), 1);
  other->SetSaveOrder(-4);  // negative counts as 0
  EXPECT_EQ(Detail->Saves(0), other);
  // Past the end counts as the last place, which is 1 with two saved texts.
  other->SetSaveOrder(7);
  EXPECT_EQ(Detail->Saves(1), other);

  delete variable;
  EXPECT_EQ(Detail->VariableCount(), 0);
  text->SetBand(nullptr);
  EXPECT_EQ(Detail->SaveCount(), 1);
  // One removal comes from deleting the variable, the other from taking text off the band.
  // Counting before text is deleted keeps the two cases apart.
  EXPECT_EQ(std::count(listener.Heard.begin(), listener.Heard.end(), ppEventNo(TppEventID::evComponentRemoved)), 2);
  delete text;

  Detail->AddObject(&Form);  // not a component: ignored
  EXPECT_EQ(Detail->ObjectCount(), 1);
}

TEST_F(Band, TopIsADesignTimeQuestion) {
  TBandListener listener(*Detail);
  // Until ppstDesignShown is set, the listener's answer of 96 is not used and a new top is not
  // announced.
  EXPECT_EQ(Detail->GetspTop(), 0);
  Detail->SetspTop(40);
  EXPECT_EQ(listener.NewTop, -1);

  Detail->AddState(ppstDesignShown);
  EXPECT_EQ(Detail->GetspTop(), 96);
  // The 96 screen pixels the listener answered make one inch, 25400 thousandths of a millimetre.
  EXPECT_EQ(Detail->GetmmTop(), 25400);
  Detail->SetspTop(40);
  EXPECT_EQ(listener.NewTop, 40);
}

TEST_F(Band, OldTemplatesConvertHeightsAt96PixelsPerInch) {
  // The screen of the machine that loads the template does not matter.
  ppSetScreenPixelsPerInch(120);
  // Heights and positions set under csReading stand for values from an old template. At the 120
  // set above, 50 pixels would give 10583 instead of the expected 13229.
  Detail->SetState(TComponentStateItem::csReading, true);
  Detail->SetHeight(50);
  Detail->SetState(TComponentStateItem::csReading, false);
  auto* label = Add();
  label->SetState(TComponentStateItem::csReading, true);
  label->SetLeft(96);
  label->SetState(TComponentStateItem::csReading, false);
  Detail->Convert(2096);
  // The setting is global, so it is put back before the checks, for the sake of later tests.
  ppSetScreenPixelsPerInch(96);
  EXPECT_EQ(Detail->mmHeight(), 13229);
  EXPECT_EQ(label->mmLeft(), 25400);

  Detail->Convert(2097);  // current layouts stay as they are
  EXPECT_EQ(Detail->mmHeight(), 13229);
}

TEST_F(Band, LegacyPrintHandlerBindsOnlyWithTheEventsSignature) {
  ppSetLayoutWarningFunc(&CollectWarning);
  Warnings.clear();
  // A handler with the wrong parameters stays unbound and warns; a name the owner does not publish
  // stays unbound silently.
  const struct {
    const char* Handler;
    bool Bound;
    size_t WarningCount;
  } cases[] = {{"HeaderPrint", true, 0}, {"WrongPrint", false, 1}, {"Missing", false, 0}};
  for (const auto& c : cases) {
    Warnings.clear();
    TDetailBand band(&Form);
    band.SetReport(Report);
    // The legacy name arrives through the stream's "OnPrint".
    TStringStream stream;
    {
      TWriter writer(stream);
      writer.WriteIdent(c.Handler);
      // The writer buffers, so without the flush the reader could find the stream empty.
      writer.FlushBuffer();
    }
    stream.SetPosition(0);
    TReader reader(stream);
    reader.SetPropName("OnPrint");
    band.DefineProperties(reader);
    band.Convert(1269);
    EXPECT_EQ(band.BeforePrint.Assigned(), c.Bound) << c.Handler;
    EXPECT_EQ(Warnings.size(), c.WarningCount) << c.Handler;
    if (c.Bound) {
      band.FireBeforePrint();
      // Only the first case binds, so the shared counter reaches 1 and is not raised again.
      EXPECT_EQ(Form.Printed, 1);
    }
    band.SetReport(nullptr);
  }
  ppSetLayoutWarningFunc(nullptr);
}

TEST_F(Band, VisibleAndSaveStoreWhileReadingWithoutReset) {
  Detail->SetState(TComponentStateItem::csReading, true);
  // Taken after csReading is set, so that only the two setters below could change the count.
  const int resets = Report->ResetCount;
  Detail->SetVisible(false);
  Detail->SetSave(true);
  EXPECT_EQ(Report->ResetCount, resets);
  Detail->SetState(TComponentStateItem::csReading, false);
  Detail->SetVisible(true);
  EXPECT_GT(Report->ResetCount, resets);
  EXPECT_TRUE(Detail->GetSave());
  Detail->SetPrintCount(3);
  EXPECT_EQ(Detail->PrintTimes(), 3);
  // A count of 0 still prints once.
  Detail->SetPrintCount(0);
  EXPECT_EQ(Detail->PrintTimes(), 1);
}
