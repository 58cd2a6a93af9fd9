#pragma once
#include <cstdint>

#include "platform/core/Method.h"
#include "platform/graphics/Graphics.h"
#include "report/data/ppDataType.h"
#include "report/model/ppRelative.h"

class TppBorder;
class TppPageDef;
class TppPrinterSetup;

// Run when the command is clicked, with the command.
using TppDrawCommandClickEvent = TEvent<void(TObject* aDrawCommand)>;

// What a printable sets on the draw command it makes: the base of the page layer's TppDrawCommand, which has
// the class information. A component's PropertiesToDrawCommand casts it to the command class it draws with.
// One line of bases keeps the casts of the commands, made for every printed component, cheap.
class TppCustomDrawCommand : public TppRelative {
public:
  using TppRelative::TppRelative;

  virtual void SetBorder(TppBorder* aValue) = 0;
  virtual void SetBand(TppRelative* aBand) = 0;
  virtual void SetClickable(bool aValue) = 0;
  virtual void SetDataType(TppDataType aValue) = 0;
  virtual void SetPrintableRect(const TRect& aRect) = 0;
  virtual void SetOnDrawCommandClick(TppDrawCommandClickEvent aHandler) = 0;
};

// What the report and its printables ask of the page being laid out; the page answers it.
class IppPage {
public:
  virtual TppPageDef* GetPageDef() const = 0;
  virtual TppPrinterSetup* GetPrinterSetup() const = 0;
  virtual void SetPrinterSetup(TppPrinterSetup* aValue) = 0;
  virtual void SetReport(TComponent* aReport) = 0;
  // Takes a command that was made for the page.
  virtual void AddDrawCommand(TppCustomDrawCommand& aDrawCommand) = 0;

protected:
  ~IppPage() = default;
};
