/*
 * Builds the member tables through which scripts read, write and call the platform's lists, fonts,
 * pictures, graphics, forms and tab stops. Each Table() holds a function-local static that is
 * built on the first call and returned by reference afterwards. A table holds what its own class
 * adds, and the rest comes from the adapter named as its parent. The name list after the members
 * may leave some of them out: Create, for instance, is in none of these lists.
 */
#include "script/raPlatformRTTI.h"

// The second name is the parent adapter and repeats the pair declared in the header. A string
// list, for example, goes on to the strings adapter and from there to the persistent one.
IMPLEMENT_ADAPTER(TraTListRTTI, TraTObjectRTTI)
IMPLEMENT_ADAPTER(TraTStringsRTTI, TraTPersistentRTTI)
IMPLEMENT_ADAPTER(TraTStringListRTTI, TraTStringsRTTI)
IMPLEMENT_ADAPTER(TraTFontRTTI, TraTPersistentRTTI)
IMPLEMENT_ADAPTER(TraTPictureRTTI, TraTPersistentRTTI)
IMPLEMENT_ADAPTER(TraTGraphicRTTI, TraTPersistentRTTI)
IMPLEMENT_ADAPTER(TraTBitmapRTTI, TraTGraphicRTTI)
IMPLEMENT_ADAPTER(TraTCustomFormRTTI, TraTComponentRTTI)
IMPLEMENT_ADAPTER(TraTParaAttributesRTTI, TraTPersistentRTTI)

namespace {

using S = const std::string&;
using O = TObject*;

// "Create" as the object adapter describes it ("Class", "Result"), made by `make`.
TraAdapterMember Constructor(TObject* (*make)(const TClassInfo* cls)) {
  // Slot 0 of the parameters carries the class the call was made on, and slot 1 takes the new
  // object. The instance argument of Invoke is ignored, as a constructor call has no object yet.
  TraAdapterMember m;
  m.Name = "Create";
  m.Kind = TraMemberKind::mkMethod;
  m.Invoke = [make](TObject*, bool, TraParamList& p) {
    // The call counts as handled even if `make` returns null; the script then receives a null
    // object.
    p.Set<TObject*>(1, make(p.Params(0).ClassType));
    return true;
  };
  return std::move(m).PerformedOnly();
}

// A flag of the font's style set; a write of true adds it, false removes it.
TraAdapterMember StyleMember(std::string name, TFontStyle style) {
  // Getter and setter capture `style` by value, because the member lives on in a static table
  // after this call has returned.
  return raProp<TFont>(
      std::move(name), [style](TFont* f) { return f->GetStyle().Contains(style); },
      [style](TFont* f, bool on) {
        // The set is read, changed and written back whole, so the other flags survive: with italic
        // set, writing True to Bold gives bold and italic.
        TFontStyles styles = f->GetStyle();
        if (on) styles.Include(style);
        else styles.Exclude(style);
        f->SetStyle(styles);
      });
}

}  // namespace

// Items go in and out as TObject pointers through a plain cast without a type check, so this
// adapter suits lists that hold objects. First and Last can be called although the name list
// leaves them out.
const TraAdapterTable& TraTListRTTI::Table() {
  using C = TList;
  static const TraAdapterTable table =
      TraAdapterTable(
          {
              raProp<C>("Count", &C::Count),
              raIndexed<C>("Items", "Index", [](C* l, int32_t i) { return static_cast<O>(l->Get(i)); },
                           [](C* l, int32_t i, O item) { l->Put(i, item); }),
              raMethod<C>("Add", {"Item"}, [](C* l, O item) { return l->Add(item); }),
              raMethod<C>("Delete", {"Index"}, [](C* l, int32_t i) { l->Delete(i); }),
              raMethod<C>("Exchange", {"Index1", "Index2"}, [](C* l, int32_t a, int32_t b) { l->Exchange(a, b); }),
              raMethod<C>("First", {}, [](C* l) { return static_cast<O>(l->First()); }),
              raMethod<C>("IndexOf", {"Item"}, [](C* l, O item) { return l->IndexOf(item); }),
              raMethod<C>("Insert", {"Index", "Item"}, [](C* l, int32_t i, O item) { l->Insert(i, item); }),
              raMethod<C>("Last", {}, [](C* l) { return static_cast<O>(l->Last()); }),
              raMethod<C>("Move", {"CurIndex", "NewIndex"}, [](C* l, int32_t from, int32_t to) { l->Move(from, to); }),
              raMethod<C>("Remove", {"Item"}, [](C* l, O item) { return l->Remove(item); }),
              raMethod<C>("Clear", {}, [](C* l) { l->Clear(); }),
          },
          {"Count", "Items", "Add", "Clear", "Delete", "Exchange", "IndexOf", "Insert", "Move", "Remove"})
          .DefaultMember("Items");
  return table;
}

// Strings, Names and Objects are indexed by position, Values by name: for the line Size=10, Values
// with the name Size reads 10, and Names at that line's index reads Size. The write function of
// Names is empty, so a write leaves the list as it was.
const TraAdapterTable& TraTStringsRTTI::Table() {
  using C = TStrings;
  // Append is in the table but not in the name list.
  static const TraAdapterTable table =
      TraAdapterTable(
          {
              raProp<C>("Count", &C::Count),
              raProp<C>("CommaText", &C::CommaText, [](C* l, S text) { l->SetCommaText(text); }),
              raProp<C>("Text", &C::Text, [](C* l, S text) { l->SetText(text); }),
              raIndexed<C>("Strings", "Index", [](C* l, int32_t i) { return l->Get(i); },
                           [](C* l, int32_t i, std::string s) { l->Put(i, s); }),
              raIndexed<C>("Names", "Index", [](C* l, int32_t i) { return l->Names(i); },
                           [](C*, int32_t, std::string) {}),
              raIndexed<C>("Values", "Name", [](C* l, std::string name) { return l->Values(name); },
                           [](C* l, std::string name, std::string value) { l->SetValue(name, value); }),
              raIndexed<C>("Objects", "Index", [](C* l, int32_t i) { return l->GetObject(i); },
                           [](C* l, int32_t i, O object) { l->PutObject(i, object); }),
              raMethod<C>("Add", {"String"}, [](C* l, S s) { return l->Add(s); }),
              raMethod<C>("AddObject", {"String", "Object"}, [](C* l, S s, O o) { return l->AddObject(s, o); }),
              raMethod<C>("AddStrings", {"Strings"},
                          [](C* l, TStrings* other) {
                            // A null list adds nothing. Equals guards its argument in the same way
                            // and answers False for null.
                            if (other) l->AddStrings(*other);
                          }),
              raMethod<C>("Append", {"String"}, [](C* l, S s) { l->Append(s); }),
              raMethod<C>("Delete", {"Index"}, [](C* l, int32_t i) { l->Delete(i); }),
              raMethod<C>("Equals", {"Strings"}, [](C* l, TStrings* other) { return other && l->Equals(*other); }),
              raMethod<C>("Exchange", {"Index1", "Index2"}, [](C* l, int32_t a, int32_t b) { l->Exchange(a, b); }),
              raMethod<C>("IndexOf", {"String"}, [](C* l, S s) { return l->IndexOf(s); }),
              raMethod<C>("IndexOfName", {"String"}, [](C* l, S s) { return l->IndexOfName(s); }),
              raMethod<C>("IndexOfObject", {"Object"}, [](C* l, O o) { return l->IndexOfObject(o); }),
              raMethod<C>("Insert", {"Index", "S"}, [](C* l, int32_t i, S s) { l->Insert(i, s); }),
              raMethod<C>("InsertObject", {"Index", "S", "aObject"},
                          [](C* l, int32_t i, S s, O o) { l->InsertObject(i, s, o); }),
              raMethod<C>("LoadFromFile", {"FileName"}, [](C* l, S name) { l->LoadFromFile(name); }),
              raMethod<C>("Move", {"CurIndex", "NewIndex"}, [](C* l, int32_t from, int32_t to) { l->Move(from, to); }),
              raMethod<C>("SaveToFile", {"FileName"}, [](C* l, S name) { l->SaveToFile(name); }),
              raMethod<C>("BeginUpdate", {}, [](C* l) { l->BeginUpdate(); }),
              raMethod<C>("Clear", {}, [](C* l) { l->Clear(); }),
              raMethod<C>("EndUpdate", {}, [](C* l) { l->EndUpdate(); }),
          },
          {"CommaText", "Count", "Objects", "Strings", "Text", "Names", "Values", "Add", "AddObject", "AddStrings",
           "BeginUpdate", "Clear", "Delete", "EndUpdate", "Equals", "Exchange", "IndexOf", "IndexOfName",
           "IndexOfObject", "Insert", "InsertObject", "LoadFromFile", "Move", "SaveToFile"})
          .DefaultMember("Strings");
  return table;
}

const TraAdapterTable& TraTStringListRTTI::Table() {
  using C = TStringList;
  static const TraAdapterTable table(
      {
          raProp<C>("CaseSensitive", &C::CaseSensitive, &C::SetCaseSensitive),
          raProp<C>("Duplicates", &C::Duplicates, &C::SetDuplicates),
          raProp<C>("Sorted", &C::Sorted, &C::SetSorted),
          // The position Find gives back stays here: Index is only a place holder.
          raMethod<C>("Find", {"String", "Index"},
                      [](C* l, S s, int32_t) {
                        // Find needs an int to write to, but the script gets just the Boolean. For
                        // the position a script can call IndexOf, which the strings adapter
                        // offers.
                        int found = 0;
                        return l->Find(s, found);
                      }),
          raMethod<C>("Sort", {}, [](C* l) { l->Sort(); }),
      },
      {"CaseSensitive", "Duplicates", "Sorted", "Find", "Sort"});
  return table;
}

// Bold, Italic, Underline and Strikeout are single flags of one style set, while Normal is derived
// from the whole set and reads True when no flag is in it. With bold and underline set, Normal
// reads False.
const TraAdapterTable& TraTFontRTTI::Table() {
  static const TraAdapterTable table(
      {
          Constructor([](const TClassInfo*) -> TObject* { return new TFont(); }),
          StyleMember("Bold", TFontStyle::fsBold),
          StyleMember("Italic", TFontStyle::fsItalic),
          raProp<TFont>("Normal", [](TFont* f) { return f->GetStyle().Empty(); },
                        [](TFont* f, bool on) {
                          // Writing True clears all flags at once. Writing False changes nothing,
                          // since it does not say which flag should be set.
                          if (on) f->SetStyle({});
                        }),
          StyleMember("Underline", TFontStyle::fsUnderline),
          StyleMember("Strikeout", TFontStyle::fsStrikeOut),
      },
      {"Bold", "Italic", "Normal", "Underline", "Strikeout"});
  return table;
}

// Create ignores the class it is given and makes a plain TPicture, as the font's Create makes a
// plain TFont. Nothing here keeps or frees the new object.
const TraAdapterTable& TraTPictureRTTI::Table() {
  using C = TPicture;
  static const TraAdapterTable table(
      {
          Constructor([](const TClassInfo*) -> TObject* { return new TPicture(); }),
          raMethod<C>("LoadFromFile", {"const Filename"}, [](C* p, S name) { p->LoadFromFile(name); }),
          raMethod<C>("SaveToFile", {"const Filename"}, [](C* p, S name) { p->SaveToFile(name); }),
      },
      {"LoadFromFile", "SaveToFile"});
  return table;
}

const TraAdapterTable& TraTGraphicRTTI::Table() {
  using C = TGraphic;
  static const TraAdapterTable table(
      {
          Constructor([](const TClassInfo* cls) -> TObject* {
            // The class comes from the call, so one Create serves the graphic classes: called on
            // TBitmap it makes a bitmap. A null class, or one that does not descend from TGraphic,
            // gives null.
            return cls && cls->InheritsFrom(TGraphic::ClassInfo()) ? cls->Create(nullptr) : nullptr;
          }),
          raProp<C>("Empty", &C::Empty),
          raProp<C>("Transparent", &C::GetTransparent, &C::SetTransparent),
          raMethod<C>("LoadFromFile", {"const Filename"}, [](C* g, S name) { g->LoadFromFile(name); }),
          raMethod<C>("SaveToFile", {"const Filename"}, [](C* g, S name) { g->SaveToFile(name); }),
      },
      {"Empty", "Transparent", "LoadFromFile", "SaveToFile"});
  return table;
}

// There is no Create of its own here: the one in the graphic adapter makes a bitmap from the class
// in the call.
const TraAdapterTable& TraTBitmapRTTI::Table() {
  using C = TBitmap;
  static const TraAdapterTable table(
      {
          raColor<C>("TransparentColor", &C::TransparentColor, &C::SetTransparentColor),
          raProp<C>("TransparentMode", &C::GetTransparentMode, &C::SetTransparentMode),
      },
      {"TransparentColor", "TransparentMode"});
  return table;
}

// ModalResult is the one member added; what else a script uses on a form comes from the component
// adapter.
const TraAdapterTable& TraTCustomFormRTTI::Table() {
  using C = TCustomForm;
  static const TraAdapterTable table(
      {raProp<C>("ModalResult", &C::ModalResult, &C::SetModalResult).Described(true)}, {"ModalResult"});
  return table;
}

// The index of Tab is handed on as it comes, without a range check at this level.
const TraAdapterTable& TraTParaAttributesRTTI::Table() {
  using C = TParaAttributes;
  static const TraAdapterTable table(
      {
          raIndexed<C>("Tab", "Index", [](C* p, int32_t i) { return p->GetTab(i); },
                       [](C* p, int32_t i, int32_t value) { p->SetTab(i, value); }),
          raProp<C>("TabCount", &C::GetTabCount, &C::SetTabCount),
      },
      {"Tab", "TabCount"});
  return table;
}
