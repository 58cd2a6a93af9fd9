/*
 * Supplies report tests with a small set of report, band and component classes and with helpers
 * that turn a report into binary or text form and back. A TRegisteredClasses object has to be
 * alive while a report is read, because the reader finds classes by their registered names.
 * WriteReport and TextToBinary both end their data with a list end marker, and ReadReport and
 * BinaryToText count on it.
 */
#include "tests/report/model/LayoutFixture.h"

namespace layout_test {

// Gives the class to create for a band type. Group headers and footers are registered below but
// have no case here, so they fall to nullptr like an unknown type.
const TClassInfo* TTestReport::GetBandClass(int aBandType) const {
  switch (aBandType) {
    case ppbtHeader: return &THeaderBand::ClassInfo();
    case ppbtTitle: return &TTitleBand::ClassInfo();
    case ppbtColumnHeader: return &TColumnHeaderBand::ClassInfo();
    case ppbtDetail: return &TDetailBand::ClassInfo();
    case ppbtColumnFooter: return &TColumnFooterBand::ClassInfo();
    case ppbtSummary: return &TSummaryBand::ClassInfo();
    case ppbtFooter: return &TFooterBand::ClassInfo();
    default: return nullptr;
  }
}

namespace {

// The single list behind both registering and unregistering, so the two cannot drift apart. The
// array is static, which keeps the returned pointer valid after the call.
const TClassInfo* const* RegisteredClasses(size_t& aCount) {
  static const TClassInfo* const classes[] = {
      &TTestReport::ClassInfo(),      &THeaderBand::ClassInfo(),       &TTitleBand::ClassInfo(),
      &TColumnHeaderBand::ClassInfo(), &TDetailBand::ClassInfo(),       &TColumnFooterBand::ClassInfo(),
      &TSummaryBand::ClassInfo(),     &TFooterBand::ClassInfo(),       &TGroupHeaderBand::ClassInfo(),
      &TGroupFooterBand::ClassInfo(), &TTestLabel::ClassInfo(),        &TTestText::ClassInfo(),
      &TTestVariable::ClassInfo(),    &TTestStretcher::ClassInfo(),    &TTestDBText::ClassInfo()};
  aCount = std::size(classes);
  return classes;
}

}  // namespace

// Registers for the lifetime of the object; the destructor takes the same classes out again, so
// one test leaves nothing behind for the next.
TRegisteredClasses::TRegisteredClasses() {
  size_t count = 0;
  const TClassInfo* const* classes = RegisteredClasses(count);
  for (size_t i = 0; i < count; ++i) RegisterClass(*classes[i]);
}

TRegisteredClasses::~TRegisteredClasses() {
  size_t count = 0;
  const TClassInfo* const* classes = RegisteredClasses(count);
  for (size_t i = 0; i < count; ++i) UnRegisterClass(*classes[i]);
}

// Returns the bytes in a std::string of explicit length, since the data contains zero bytes.
std::string WriteReport(TComponent& aRoot, TppCustomReport& aReport) {
  TMemoryStream stream;
  {
    TWriter writer(stream);
    // The root is set before anything is written, because component names and references are
    // written relative to it.
    writer.SetRoot(&aRoot);
    writer.WriteSignature();
    writer.WriteComponent(&aReport);
    // The end marker is a single zero byte that tells ReadComponents to stop.
    writer.WriteListEnd();
    writer.FlushBuffer();
  }
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// The callback runs for each component read, and the first one that is a report is kept. The
// result is nullptr if there was none. The components get aRoot as owner, so the caller does not
// delete them.
TppCustomReport* ReadReport(TComponent& aRoot, const std::string& aBinary) {
  TStringStream stream(aBinary);
  TReader reader(stream);
  TppCustomReport* read = nullptr;
  reader.ReadComponents(&aRoot, nullptr, [&](TComponent* c) {
    if (!read) read = dynamic_cast<TppCustomReport*>(c);
  });
  return read;
}

std::string BinaryToText(const std::string& aBinary) {
  TStringStream input(aBinary);
  // Each pass of the loop converts one component. It stops one byte before the end, since the last
  // byte is the list end marker and no component.
  TStringStream output;
  while (input.Position() < input.Size() - 1) ObjectBinaryToText(input, output);
  return output.DataString();
}

std::string TextToBinary(const std::string& aText) {
  TStringStream input(aText);
  TStringStream output;
  while (input.Position() < input.Size()) ObjectTextToBinary(input, output);
  // The text form has no end marker, so it is added here; without it ReadComponents would look for
  // another component past the end.
  output.WriteString(std::string(1, '\0'));
  return output.DataString();
}

}  // namespace layout_test

using namespace layout_test;

// The quoted strings are the names that appear in streams, and they differ from the C++ names:
// TTestStretcher is written as TppStretchable. Properties come down from the base given to Define,
// so TTestText has Anchors, Caption and Visible besides its own Save and SaveOrder. Changing a
// name here changes the text and binary forms.
IMPLEMENT_CLASSINFO(TTestReport, (TClassInfo::Define<TTestReport, TppCustomReport>("TppTestReport")))
IMPLEMENT_CLASSINFO(TRankBand, (TClassInfo::Define<TRankBand, TppBand>("TppRankBand")))

IMPLEMENT_CLASSINFO(TTestLabel, (TClassInfo::Define<TTestLabel, TppComponent>("TppTestLabel")
                                     .Property("Anchors", &TppComponent::GetAnchors, &TppComponent::SetAnchors)
                                     .Default(TppAnchors{TppAnchorType::atLeft, TppAnchorType::atTop})
                                     .Property("Caption", &TppPrintable::CaptionValue, &TppPrintable::SetCaption)
                                     .Property("Visible", &TppPrintable::GetVisible, &TppPrintable::SetVisible)
                                     .Default(true)))
IMPLEMENT_CLASSINFO(TTestText, (TClassInfo::Define<TTestText, TTestLabel>("TppTestText")
                                    .Property("Save", &TTestText::GetSave, &TTestText::SetSave)
                                    .Default(false)
                                    .Property("SaveOrder", &TTestText::GetSaveOrder, &TTestText::SetSaveOrder)))
IMPLEMENT_CLASSINFO(TTestVariable, (TClassInfo::Define<TTestVariable, TTestLabel>("TppTestVariable")))
IMPLEMENT_CLASSINFO(TTestStretcher, (TClassInfo::Define<TTestStretcher, TTestLabel>("TppStretchable")
                                         .Property("Stretch", &TTestStretcher::Stretch)
                                         .Default(false)))
IMPLEMENT_CLASSINFO(TTestDBText, (TClassInfo::Define<TTestDBText, TTestLabel>("TppTestDBText")))
