// Reading and writing a stream of 5,000 components in the binary and the text form.
#include <benchmark/benchmark.h>

#include "platform/core/Component.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"

namespace {

// Builds a tree of one root and its labels, writes it through TWriter and reads it back through
// TReader, with the text form made by converting to and from the binary one. The class tables tell
// the streaming code which properties exist, and the registration makes the component classes
// known before a read. Both write benchmarks fill the tree once and time only the output; both
// read benchmarks prepare their input before the loop.
PUBLISHED_ENUM(TBenchAlign, baLeft, baRight, baCenter);

class TBenchFont : public TPersistent {
  DECLARE_CLASSINFO()
public:
  std::string Name = "Arial";
  int32_t Size = 10;
  int32_t Color = 0;
  // The cast is unchecked, so the source must be a TBenchFont and not null.
  void Assign(const TPersistent* source) override { *this = *static_cast<const TBenchFont*>(source); }
};

// A label-like component: the usual mix of integer, float, enumeration, Boolean,
// string, nested and reference properties.
class TBenchLabel : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TBenchLabel(TComponent* owner) : TComponent(owner) {}
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  double Weight = 0;
  TBenchAlign Alignment = TBenchAlign::baLeft;
  bool Visible = true;
  std::string Caption;
  TBenchLabel* Buddy = nullptr;
  // Hands out the embedded font itself, so Fill can change it in place; SetFont copies instead and
  // leaves the caller's font with the caller.
  TBenchFont* GetFont() const { return const_cast<TBenchFont*>(&FFont); }
  void SetFont(TBenchFont* font) { FFont.Assign(font); }
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    // Buddy is a plain reference to a component that may be destroyed first; clearing it here
    // keeps it from dangling.
    if (op == TOperation::opRemove && c == Buddy) Buddy = nullptr;
  }

private:
  TBenchFont FFont;
};

class TBenchRoot : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TBenchRoot(TComponent* owner) : TComponent(owner) {}
  void GetChildren(const TGetChildProc& proc, TComponent*) override {
    // Passes on the components the root owns, in index order, which is how the labels reach the
    // writer as children.
    for (int i = 0; i < ComponentCount(); ++i) proc(Components(i));
  }
};

}  // namespace

// A Default belongs to the property named before it and repeats the member's initial value. The
// two must stay equal, because a property left out of the stream keeps what the constructor gave
// it.
IMPLEMENT_CLASSINFO(TBenchFont, (TClassInfo::Define<TBenchFont, TPersistent>("TBenchFont")
                                     .Property("Name", &TBenchFont::Name)
                                     .Property("Size", &TBenchFont::Size)
                                     .Default(10)
                                     .Property("Color", &TBenchFont::Color)
                                     .Default(0)))

IMPLEMENT_CLASSINFO(TBenchLabel, (TClassInfo::Define<TBenchLabel, TComponent>("TBenchLabel")
                                      .Property("Left", &TBenchLabel::Left)
                                      .Property("Top", &TBenchLabel::Top)
                                      .Property("Width", &TBenchLabel::Width)
                                      .Property("Height", &TBenchLabel::Height)
                                      .Property("Weight", &TBenchLabel::Weight)
                                      .Property("Alignment", &TBenchLabel::Alignment)
                                      .Default(TBenchAlign::baLeft)
                                      .Property("Visible", &TBenchLabel::Visible)
                                      .Default(true)
                                      .Property("Caption", &TBenchLabel::Caption)
                                      .Property("Font", &TBenchLabel::GetFont, &TBenchLabel::SetFont)
                                      .Property("Buddy", &TBenchLabel::Buddy)))

IMPLEMENT_CLASSINFO(TBenchRoot, (TClassInfo::Define<TBenchRoot, TComponent>("TBenchRoot")))

namespace {

// Counts the root too, which is why the loop in Fill starts at 1.
constexpr int kComponents = 5000;

// A root owning 4,999 labels, written as one component with the labels as its children.
void Fill(TBenchRoot& root) {
  // Chains the labels: the first has no Buddy, and label 2 refers to label 1, so a reference
  // points to a label created earlier.
  TBenchLabel* previous = nullptr;
  for (int i = 1; i < kComponents; ++i) {
    auto* label = new TBenchLabel(&root);
    label->SetName("Label" + std::to_string(i));
    label->Left = i * 7 % 200000;
    label->Top = i * 13;
    label->Width = 25400;
    label->Height = 4233;
    label->Weight = 0.75;
    // Every third label gets baLeft, the declared default, and the others a value that differs
    // from it; Visible is likewise false only for each fifth label.
    label->Alignment = static_cast<TBenchAlign>(i % 3);
    label->Visible = i % 5 != 0;
    label->Caption = i % 2 ? "Amount " + std::to_string(i) : "\xAA\xF7\xC3\x42\x5C\xB3\x5C\xA5\x5C";  // Big5
    label->GetFont()->Name = "\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9";
    label->GetFont()->Size = 9 + i % 4;
    label->Buddy = previous;
    previous = label;
  }
}

std::string WriteBinary(TBenchRoot& root) {
  TMemoryStream stream;
  {
    TWriter writer(stream, 1024);
    writer.SetRoot(&root);
    writer.WriteSignature();
    writer.WriteComponent(&root);
    // Ends the list of components after the root; ReadComponents reads until it meets this mark.
    writer.WriteListEnd();
    // Output may still sit in the 1024-byte buffer, so it has to be flushed before the stream's
    // memory is copied below.
    writer.FlushBuffer();
  }
  // The size is given because the binary form can contain zero bytes, at which a plain C string
  // would end.
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

std::string ToText(const std::string& binary) {
  TStringStream input(binary);
  TStringStream output;
  ObjectBinaryToText(input, output);
  return output.DataString();
}

void ReadBinary(const std::string& binary, TComponent& owner) {
  TStringStream stream(binary);
  TReader reader(stream, 1024);
  reader.ReadComponents(&owner, nullptr, nullptr);
}

// The reader creates components from the class names in the stream, so both classes are registered
// during static initialization, before a benchmark runs. TBenchFont is not listed, as it is a
// member of its label and not created by name.
struct TRegistration {
  TRegistration() {
    RegisterClass(TBenchLabel::ClassInfo());
    RegisterClass(TBenchRoot::ClassInfo());
  }
} registration;

void BM_WriteBinary(benchmark::State& state) {
  TBenchRoot root(nullptr);
  Fill(root);
  for (auto _ : state) benchmark::DoNotOptimize(WriteBinary(root));
}
BENCHMARK(BM_WriteBinary)->Unit(benchmark::kMillisecond);

void BM_WriteText(benchmark::State& state) {
  TBenchRoot root(nullptr);
  Fill(root);
  // The time includes writing the binary form, from which the text is made.
  for (auto _ : state) benchmark::DoNotOptimize(ToText(WriteBinary(root)));
}
BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond);

void BM_ReadBinary(benchmark::State& state) {
  TBenchRoot source(nullptr);
  Fill(source);
  const std::string binary = WriteBinary(source);
  for (auto _ : state) {
    // A new owner for each round takes what was read and frees it at the end of the round, so the
    // time includes destroying the components.
    TComponent owner(nullptr);
    ReadBinary(binary, owner);
    benchmark::DoNotOptimize(owner.ComponentCount());
  }
}
BENCHMARK(BM_ReadBinary)->Unit(benchmark::kMillisecond);

void BM_ReadText(benchmark::State& state) {
  TBenchRoot source(nullptr);
  Fill(source);
  const std::string text = ToText(WriteBinary(source));
  for (auto _ : state) {
    TStringStream input(text);
    TStringStream binary;
    ObjectTextToBinary(input, binary);
    // The text holds the object but no end of list, so the zero byte that ReadComponents stops at
    // is added here. The length is given because a literal of one zero byte would convert to an
    // empty string.
    binary.WriteString(std::string(1, '\0'));
    TComponent owner(nullptr);
    ReadBinary(binary.DataString(), owner);
    benchmark::DoNotOptimize(owner.ComponentCount());
  }
}
BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond);

}  // namespace
