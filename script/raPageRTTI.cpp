/*
 * Describes pages, draw commands and the printer setup to the script engine. Each adapter supplies
 * a table that ties member names to getters, setters or small functions on the wrapped class. A
 * table is a static local, built on the first call and shared by all later ones, so it must not
 * depend on any particular object.
 */
#include "script/raPageRTTI.h"

#include "report/model/ppPrinterList.h"

IMPLEMENT_ADAPTER(TraTppDrawCommandRTTI, TraTppRelativeRTTI)
IMPLEMENT_ADAPTER(TraTppDrawTextRTTI, TraTppDrawCommandRTTI)
IMPLEMENT_ADAPTER(TraTppPageRTTI, TraTComponentRTTI)
IMPLEMENT_ADAPTER(TraTppPrinterSetupRTTI, TraTObjectRTTI)

const TraAdapterTable& TraTppDrawCommandRTTI::Table() {
  using C = TppDrawCommand;
  // Clickable has no setter and is offered for reading only. The second list repeats names from
  // the first, so renaming a member means changing both.
  static const TraAdapterTable table(
      {
          raProp<C>("Clickable", &C::GetClickable),
          raProp<C>("Page", &C::GetPage, &C::SetPage),
          raProp<C>("RedrawPage", &C::GetRedrawPage, &C::SetRedrawPage),
      },
      {"Page", "Clickable", "RedrawPage"});
  return table;
}

const TraAdapterTable& TraTppDrawTextRTTI::Table() {
  // Adds no members of its own; the adapter is declared on top of TraTppDrawCommandRTTI, which has
  // the common ones.
  static const TraAdapterTable table({});
  return table;
}

const TraAdapterTable& TraTppPageRTTI::Table() {
  using C = TppPage;
  static const TraAdapterTable table(
      {
          raProp<C>("DrawCommandCount", &C::DrawCommandCount),
          raIndexed<C>("DrawCommands", "Index", [](C* p, int32_t i) { return p->DrawCommands(i); }),
          raMethod<C>("RemoveDrawCommand", {"aDrawCommand"},
                      [](C* p, TObject* command) {
                        // Scripts hand over a plain TObject. Nil or an object of another class
                        // fails the cast, and the call then does nothing.
                        if (auto* drawCommand = dynamic_cast<TppDrawCommand*>(command)) p->RemoveDrawCommand(drawCommand);
                      }),
      },
      {"DrawCommandCount", "DrawCommands", "RemoveDrawCommand"});
  return table;
}

const TraAdapterTable& TraTppPrinterSetupRTTI::Table() {
  using C = TppPrinterSetup;
  // Entries without a setter can only be read. The bin and the paper are thus chosen through
  // BinName and PaperName, while Bin, PaperNames and the printable sizes just report.
  static const TraAdapterTable table(
      {
          raProp<C>("Active", &C::GetActive),
          raProp<C>("Bin", &C::GetBin),
          raLines<C>("BinNames", &C::GetBinNames),
          raLines<C>("PaperNames", &C::GetPaperNames),
          raProp<C>("PrinterDescription", &C::GetPrinterDescription),
          raLines<C>("PrinterNames", &C::GetPrinterNames),
          raProp<C>("PrinterInfo", &C::GetPrinterInfo),
          raProp<C>("PageDef", &C::PageDef),
          raProp<C>("PrintableHeight", &C::GetPrintableHeight),
          raProp<C>("PrintableWidth", &C::GetPrintableWidth),
          raProp<C>("Units", &C::GetUnits, &C::SetUnits),
          raProp<C>("BinName", &C::GetBinName, &C::SetBinName),
          raProp<C>("Collation", &C::GetCollation, &C::SetCollation),
          raProp<C>("Copies", &C::GetCopies, &C::SetCopies),
          raProp<C>("DelegateCopies", &C::GetDelegateCopies, &C::SetDelegateCopies),
          raProp<C>("DocumentName", &C::GetDocumentName, &C::SetDocumentName),
          raProp<C>("Duplex", &C::GetDuplex, &C::SetDuplex),
          raProp<C>("MarginBottom", &C::GetMarginBottom, &C::SetMarginBottom),
          raProp<C>("MarginLeft", &C::GetMarginLeft, &C::SetMarginLeft),
          raProp<C>("MarginRight", &C::GetMarginRight, &C::SetMarginRight),
          raProp<C>("MarginTop", &C::GetMarginTop, &C::SetMarginTop),
          raProp<C>("Orientation", &C::GetOrientation, &C::SetOrientation),
          raProp<C>("PaperHeight", &C::GetPaperHeight, &C::SetPaperHeight),
          raProp<C>("PaperName", &C::GetPaperName, &C::SetPaperName),
          raProp<C>("PaperWidth", &C::GetPaperWidth, &C::SetPaperWidth),
          raProp<C>("PrinterName", &C::GetPrinterName, &C::SetPrinterName),
      },
      {"Bin", "Units", "DelegateCopies"});
  return table;
}
