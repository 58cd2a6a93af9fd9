/*
 * Exposes rich text components to scripts as properties, methods and events. Text, selection and
 * file calls go straight to the component, while its lines, paragraph and selection attributes go
 * through ControlView, which returns a per-thread helper tied to the component's control. The
 * database and draw command tables add one property each to what their parent adapters offer.
 */
#include "script/raRichTextRTTI.h"

#include <map>

#include "platform/richedit/RichEditAttributes.h"
#include "platform/richedit/RichEditStrings.h"

IMPLEMENT_ADAPTER(TraTppCustomRichTextRTTI, TraTppStretchableRTTI)
IMPLEMENT_ADAPTER(TraTppDBRichTextRTTI, TraTppCustomRichTextRTTI)
IMPLEMENT_ADAPTER(TraTppDrawRichTextRTTI, TraTppDrawCommandRTTI)

namespace {

using E = TppEventID;
using S = const std::string&;

// An object of the control's (its lines, its selection's attributes) that
// reads and edits the control: one per component and thread, bound to the
// component's control at each read.
template <class View>
View* ControlView(TppCustomRichText* aRichText) {
  // Each View type gets its own map, as the template is instantiated once per type. Adding entries
  // to a std::map leaves the others in place, so a pointer handed out earlier stays valid when
  // other components are read. The map owns the views; callers must not delete them.
  thread_local std::map<const TppCustomRichText*, View> views;
  View& view = views[aRichText];
  // Binding again at each read matters because the map is keyed by address: an entry found there
  // may have been bound earlier to a different control.
  view.SetControl(&aRichText->Control());
  return &view;
}

// A method taking a stream that the script hands in; none is ignored.
TraAdapterMember StreamMethod(std::string name, void (TppCustomRichText::*method)(TStream&)) {
  return raMethod<TppCustomRichText>(std::move(name), {"aStream"}, [method](TppCustomRichText* r, TStream* stream) {
    if (stream) (r->*method)(*stream);
  });
}

}  // namespace

const TraAdapterTable& TraTppCustomRichTextRTTI::Table() {
  using C = TppCustomRichText;
  static const TraAdapterTable table(
      {
          raProp<C>("EndCharPos", &C::GetEndCharPos),
          raProp<C>("RichText", &C::GetRichText, [](C* r, S text) { r->SetRichText(text); }),
          raProp<C>("RichTextStream", &C::GetRichTextStream),
          raClassProp<C>("RichTextStrings", TStrings::ClassInfo(), &ControlView<TRichEditStrings>),
          raProp<C>("StartCharPos", &C::GetStartCharPos),
          raProp<C>("Paragraph", &ControlView<TParaAttributes>),
          // Selects all, as the control's plain text is its whole selection.
          raProp<C>("PlainText",
                    [](C* r) {
                      // Reading PlainText thus moves the selection: a script that needs SelStart,
                      // SelLength or SelText has to read them first.
                      r->Control().SelectAll();
                      return r->GetSelText();
                    }),
          raProp<C>("SelAttributes", &ControlView<TTextAttributes>),
          raProp<C>("SelLength", &C::GetSelLength, &C::SetSelLength),
          raProp<C>("SelStart", &C::GetSelStart, &C::SetSelStart),
          raProp<C>("SelText", &C::GetSelText, [](C* r, S text) { r->SetSelText(text); }),
          raMethod<C>("FindText", {"const SearchStr", "StartPos", "Length", "WholeWord", "MatchCase"},
                      [](C* r, S text, int32_t start, int32_t length, bool wholeWord, bool matchCase) {
                        return r->FindText(text, start, length, wholeWord, matchCase);
                      }),
          raMethod<C>("LoadFromFile", {"aFileName"}, [](C* r, S name) { r->LoadFromFile(name); }),
          StreamMethod("LoadFromRTFStream", &C::LoadFromRTFStream),
          raMethod<C>("SaveToFile", {"aFileName"}, [](C* r, S name) { r->SaveToFile(name); }),
          StreamMethod("SaveToRTFStream", &C::SaveToRTFStream),
          raEvent("OnGetRichText", E::evOnGetText),
          raEvent("OnMailMerge", E::evOnMailMerge),
      },
      {"PlainText", "FindText", "LoadFromFile", "LoadFromRTFStream", "SaveToFile", "SaveToRTFStream"});
  return table;
}

const TraAdapterTable& TraTppDBRichTextRTTI::Table() {
  using C = TppDBRichText;
  static const TraAdapterTable table({raProp<C>("AutoDisplay", &C::GetAutoDisplay, &C::SetAutoDisplay)});
  return table;
}

const TraAdapterTable& TraTppDrawRichTextRTTI::Table() {
  using C = TppDrawRichText;
  static const TraAdapterTable table({raColor<C>("Color", &C::GetColor, &C::SetColor)});
  return table;
}
