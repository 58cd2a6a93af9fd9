/*
 * Holds the draw commands of a generated page as its children and keeps two side lists of them:
 * those whose text is completed later and those that can be clicked. AddChild files a command in
 * these lists and RemoveChild takes it out again. Filing reads the command's state at that moment,
 * so a command should be fully set before it joins, and Loaded files all of them anew. The lists
 * hold bare pointers to children, so they are emptied before the children are deleted.
 */
#include "report/page/ppPage.h"

#include <algorithm>

#include "report/page/ppDevice.h"
#include "report/page/ppDrawCommands.h"
#include "report/model/ppExceptions.h"
#include "report/model/ppResourceManager.h"

IMPLEMENT_CLASSINFO(TppDrawCommand,
                    (TClassInfo::Define<TppDrawCommand, TppRelative>("TppDrawCommand")
                         .Property("Border", &TppDrawCommand::GetBorder, &TppDrawCommand::SetBorder)
                         .Stored(&TppDrawCommand::IsBorderStored)
                         .Property("Clickable", &TppDrawCommand::GetClickable, &TppDrawCommand::SetClickable)
                         .Default(false)
                         .Property("DataType", &TppDrawCommand::GetDataType, &TppDrawCommand::SetDataType)
                         .Default(TppDataType::dtString)
                         .Property("Left", &TppDrawCommand::GetLeft, &TppDrawCommand::SetLeft)
                         .Default(0)
                         .Property("Height", &TppDrawCommand::GetHeight, &TppDrawCommand::SetHeight)
                         .Default(0)
                         .Property("Top", &TppDrawCommand::GetTop, &TppDrawCommand::SetTop)
                         .Default(0)
                         .Property("Width", &TppDrawCommand::GetWidth, &TppDrawCommand::SetWidth)
                         .Default(0)))

IMPLEMENT_CLASSINFO(TppPage,
                    (TClassInfo::Define<TppPage, TppRelative>("TppPage")
                         .Property("AbsolutePageNo", &TppPage::GetAbsolutePageNo, &TppPage::SetAbsolutePageNo)
                         .Default(0)
                         .Property("AbsolutePageCount", &TppPage::GetAbsolutePageCount,
                                   &TppPage::SetAbsolutePageCount)
                         .Default(0)
                         .Property("Calculation", &TppPage::GetCalculation, &TppPage::SetCalculation)
                         .Default(false)
                         .Property("Color", &TppPage::GetColor, &TppPage::SetColor)
                         .Default(clWhite)
                         .Idents(&ColorToIdent, &IdentToColor)
                         .Property("ControlGroupBreakNo", &TppPage::GetControlGroupBreakNo,
                                   &TppPage::SetControlGroupBreakNo)
                         .Default(0)
                         .Property("DocumentName", &TppPage::GetDocumentName, &TppPage::SetDocumentName)
                         .Property("FirstPage", &TppPage::GetFirstPage, &TppPage::SetFirstPage)
                         .Default(false)
                         .Property("Final", &TppPage::GetFinal, &TppPage::SetFinal)
                         .Default(false)
                         .Property("LanguageIndex", &TppPage::GetLanguageIndex, &TppPage::SetLanguageIndex)
                         .Default(0)
                         .Property("LastPage", &TppPage::GetLastPage, &TppPage::SetLastPage)
                         .Default(false)
                         .Property("PageDef", &TppPage::GetPageDef, nullptr)
                         .Property("PageNo", &TppPage::GetPageNo, &TppPage::SetPageNo)
                         .Default(0)
                         .Property("PageCount", &TppPage::GetPageCount, &TppPage::SetPageCount)
                         .Default(0)
                         .Property("PassSetting", &TppPage::GetPassSetting, &TppPage::SetPassSetting)
                         .Default(TppPassSettingType::psOnePass)
                         .Property("PrintDateTime", &TppPage::GetPrintDateTime, &TppPage::SetPrintDateTime)
                         .Property("PrinterSetup", &TppPage::GetPrinterSetup, &TppPage::SetPrinterSetup)))

namespace {

// String numbers for ppLoadStr: 18 is the word before the page number, 16 the word between number
// and count.
constexpr int kPageString = 18;
constexpr int kOfString = 16;

}  // namespace

// TppDrawCommand

TppDrawCommand::TppDrawCommand(TComponent* aOwner)
    : TppCustomDrawCommand(aOwner) {}

TppDrawCommand::~TppDrawCommand() {
  // Done here, while the object is still a TppDrawCommand, so that the page can take it out of its
  // lists. Under a parent that is no page, GetPage gives none and nothing happens.
  if (Parent()) SetPage(nullptr);
}

void TppDrawCommand::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppDrawCommand*>(aSource);
  if (!source) return TPersistent::Assign(aSource);
  // The copy points to the same band as the source and calls the same click handler; only the
  // border is a separate object. A source of another class is left to TPersistent.
  FBand = source->FBand;
  FClickable = source->FClickable;
  FDataType = source->FDataType;
  FDeviceRect = source->FDeviceRect;
  FExpansionKey = source->FExpansionKey;
  FLeft = source->FLeft;
  FTop = source->FTop;
  FWidth = source->FWidth;
  FHeight = source->FHeight;
  OnDrawCommandClick = source->OnDrawCommandClick;
  SetTag(source->Tag());
  FBorder.Assign(source->FBorder);
}

bool TppDrawCommand::Draw(TppDevice* aDevice) { return aDevice && aDevice->Draw(this); }

bool TppDrawCommand::IsEqual(const TppDrawCommand& aOther) const {
  // Position and size alone decide: two commands of different classes on the same rectangle are
  // equal here, unless an override compares more.
  return FLeft == aOther.FLeft && FTop == aOther.FTop && FWidth == aOther.FWidth && FHeight == aOther.FHeight;
}

TppPage* TppDrawCommand::GetPage() const { return ClassCast<TppPage>(Parent()); }

void TppDrawCommand::SetPage(TppPage* aPage) {
  if (aPage)
    aPage->AddDrawCommand(this);  // leaves any other page first
  else if (TppPage* current = GetPage())
    current->RemoveDrawCommand(this);
}

void TppDrawCommand::Click() {
  if (OnDrawCommandClick) OnDrawCommandClick(this);
}

void TppDrawCommand::SetBorder(TppBorder* aValue) {
  // Copies the values into the border held in place; none leaves it unchanged.
  if (aValue) FBorder.Assign(*aValue);
}

// TppPage

TppPage::TppPage(TComponent* aOwner)
    : TppRelative(aOwner), FPrinterSetup(std::make_unique<TppPrinterSetup>(this)) {
}

TppPage::~TppPage() {
  Destroying();
  // The commands must go here: by the time the base destructor runs, the page's lists are already
  // destroyed.
  FreeDrawCommands();
}

void TppPage::Assign(const TPersistent* aSource) {
  const auto* source = dynamic_cast<const TppPage*>(aSource);
  if (!source) return TPersistent::Assign(aSource);
  FAbsolutePageNo = source->FAbsolutePageNo;
  FAbsolutePageCount = source->FAbsolutePageCount;
  FCalculation = source->FCalculation;
  FColor = source->FColor;
  FControlGroupBreakNo = source->FControlGroupBreakNo;
  FDocumentName = source->FDocumentName;
  FFirstPage = source->FFirstPage;
  FFinal = source->FFinal;
  FLanguageIndex = source->FLanguageIndex;
  FLastPage = source->FLastPage;
  FPageNo = source->FPageNo;
  FPageCount = source->FPageCount;
  FPassSetting = source->FPassSetting;
  FPrintDateTime = source->FPrintDateTime;
  FReport = source->FReport;
  // Each page keeps its own setup object and takes over the values, whereas the report above is
  // shared as a bare pointer.
  FPrinterSetup->Assign(source->FPrinterSetup.get());
  FreeDrawCommands();
  for (int i = 0; i < source->DrawCommandCount(); ++i) {
    const TppDrawCommand* from = source->DrawCommands(i);
    // Created through the source's class info, so the copy has the same class as the original.
    // Until the page has it, the unique_ptr frees it, also when the cast below fails or adding it
    // throws.
    std::unique_ptr<TObject> made(from->ClassType().Create(nullptr));
    auto* copy = dynamic_cast<TppDrawCommand*>(made.get());
    if (!copy) continue;
    // Must come before AddDrawCommand, which files the command by its clickable flag and pending
    // value. A command added while still blank would be missing from the lists.
    copy->Assign(from);
    AddDrawCommand(copy);
    made.release();
  }
}

void TppPage::Loaded() {
  TppRelative::Loaded();
  FPrinterSetup->Loaded();
  // Commands join the page before their properties are read: file them again.
  FPendingDrawCommands.clear();
  // Both lists are emptied first, or a command already filed on joining would be listed twice.
  FClickableDrawCommands.clear();
  for (TppRelative* child : ChildList()) FileDrawCommand(child);
}

void TppPage::AddDrawCommand(TppDrawCommand* aDrawCommand) {
  // A command already on this page keeps its place in the drawing order. The search for an outline
  // command below walks the children, so it runs only when an outline command is added. It also
  // comes before any change, so a refused command keeps its owner and parent.
  if (!aDrawCommand || aDrawCommand->Parent() == this) return;
  // The outline class has no descendants: its class alone tells it, without a walk up the chain.
  if (&aDrawCommand->ClassType() == &TppOutlineDrawCommand::ClassInfo() && GetOutlineDrawCommand())
    throw EOutlineError("TppPage.AddDrawCommand: Cannot add more than one draw outline command per page.");
  // The page's child list alone frees the command from now on.
  if (aDrawCommand->Owner()) aDrawCommand->Owner()->RemoveComponent(aDrawCommand);
  // Joining leaves any other page (or parent) first.
  aDrawCommand->TppRelative::SetParent(this);
}

// TppDrawCommand is the one class that derives from the model's base.
void TppPage::AddDrawCommand(TppCustomDrawCommand& aDrawCommand) {
  AddDrawCommand(&static_cast<TppDrawCommand&>(aDrawCommand));
}

void TppPage::RemoveDrawCommand(TppDrawCommand* aDrawCommand) {
  // A command of another page, or of none, is left alone. The command is detached, not deleted,
  // and the page no longer frees it.
  if (aDrawCommand && aDrawCommand->Parent() == this) aDrawCommand->TppRelative::SetParent(nullptr);
}

void TppPage::AddChild(TppRelative* aChild) {
  // The base goes first: should it throw, the lists hold no command that never became a child.
  TppRelative::AddChild(aChild);
  FileDrawCommand(aChild);
}

void TppPage::FileDrawCommand(TppRelative* aChild) {
  auto* command = ClassCast<TppDrawCommand>(aChild);
  if (!command) return;
  // Both tests are made once, on filing, and a command may enter both lists. SetClickable on a
  // command already on the page does not touch them.
  if (command->HasPendingValue()) FPendingDrawCommands.push_back(command);
  if (command->GetClickable()) FClickableDrawCommands.push_back(command);
}

int TppPage::RemoveChild(TppRelative* aChild) {
  // Most pages list no command: then the child's class need not be looked up.
  if (!FPendingDrawCommands.empty() || !FClickableDrawCommands.empty()) {
    // Gives none for a child that is no draw command, which Erase ignores.
    auto* command = ClassCast<TppDrawCommand>(aChild);
    Erase(FPendingDrawCommands, command);
    Erase(FClickableDrawCommands, command);
  }
  return TppRelative::RemoveChild(aChild);
}

void TppPage::Erase(std::vector<TppDrawCommand*>& aList, const TppDrawCommand* aCommand) {
  if (!aCommand) return;
  // remove closes the gaps and erase cuts off the rest, so the order stays: A, B, C without B
  // becomes A, C. A command not listed changes nothing.
  aList.erase(std::remove(aList.begin(), aList.end(), aCommand), aList.end());
}

// The cast is unchecked and relies on the page's children being draw commands. The index runs from
// 0 to DrawCommandCount() - 1, in drawing order.
TppDrawCommand* TppPage::DrawCommands(int aIndex) const { return static_cast<TppDrawCommand*>(ChildAt(aIndex)); }

void TppPage::FreeDrawCommands() {
  // Last first, as FreeChildren frees: a page holds thousands of commands.
  FPendingDrawCommands.clear();
  FClickableDrawCommands.clear();
  // The children are held in a local list, so the loop does not depend on the page's own list
  // while commands are deleted.
  const std::vector<TppRelative*> commands = TakeChildren();
  for (auto it = commands.rbegin(); it != commands.rend(); ++it) delete *it;
}

void TppPage::Clear() {
  FreeDrawCommands();
  // Printer setup, report, colour and pass setting are not reset and stay as they were.
  FAbsolutePageNo = FAbsolutePageCount = FControlGroupBreakNo = FLanguageIndex = FPageNo = FPageCount = 0;
  FCalculation = FFinal = FLastPage = false;
  FDocumentName.clear();
}

TppOutlineDrawCommand* TppPage::GetOutlineDrawCommand() const {
  // Costs a walk over all children when there is none. AddDrawCommand refuses a second one, so the
  // first found will do.
  for (TppRelative* child : ChildList())
    if (auto* outline = ClassCast<TppOutlineDrawCommand>(child)) return outline;
  return nullptr;
}

void TppPage::UpdatePendingValues(TppDevice* aScreenDevice) {
  // A copy: an update may not change the list, but a redraw may reach script code.
  const std::vector<TppDrawCommand*> pending = FPendingDrawCommands;
  // The update stands first in the condition, so the texts are recomputed even without a device;
  // turned round, they would stay pending then.
  for (TppDrawCommand* command : pending)
    if (command->UpdatePendingValue() && aScreenDevice) aScreenDevice->Redraw(command);
}

std::string TppPage::GetLongCaption() const {
  // Uses the absolute numbers, not FPageNo and FPageCount. The words are loaded on each call, so
  // the caption is not kept between calls.
  return ppLoadStr(kPageString) + " " + std::to_string(FAbsolutePageNo) + " " + ppLoadStr(kOfString) + " " +
         std::to_string(FAbsolutePageCount);
}

std::string TppPage::GetShortCaption() const { return ppLoadStr(kPageString) + " " + std::to_string(FAbsolutePageNo); }

void TppPage::SetPrinterSetup(TppPrinterSetup* aValue) {
  // The page's own setup object stays, so a pointer from GetPrinterSetup remains valid and shows
  // the new values.
  if (aValue) FPrinterSetup->Assign(aValue);
}
