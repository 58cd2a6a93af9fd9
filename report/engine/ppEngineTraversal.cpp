// The engine's record traversal: stepping the pipelines and breaking groups.

#include "report/engine/ppEngine.h"

#include "report/model/ppCustomReport.h"

void TppEngine::InitBreakValues() {
  for (IppEngineGroup* g : FGroups) g->InitBreakValue();
}

// Lowers FGroupBreakLevel to the outermost group that breaks; a level equal to the number of
// groups means none did. With three groups of which 1 and 2 break, the level goes from 3 to 2 and
// then to 1. At the end of its own pipeline a group counts as broken without a comparison.
void TppEngine::CheckGroupBreaks(TppDataPipeline* aPipeline) {
  if (!FGroupCheckArmed) return;
  for (int i = static_cast<int>(FGroups.size()) - 1; i >= 0; --i) {
    IppEngineGroup* g = FGroups[i];
    bool broken;
    if (g->GetDataPipeline() == aPipeline && aPipeline->Eof()) {
      broken = true;
    } else {
      g->CheckBreak();
      broken = g->Breaking();
    }
    if (broken && i < FGroupBreakLevel) FGroupBreakLevel = i;
  }
}

// A break takes all groups inside it along, so it runs from the break level to the innermost
// group. The first one that wants a new page gets it, and the groups within are told that the page
// break is already taken.
void TppEngine::StartBreaks() {
  if (!FGroupCheckArmed) return;
  bool pageTaken = false;
  for (int i = FGroupBreakLevel; i < static_cast<int>(FGroups.size()); ++i) {
    IppEngineGroup* g = FGroups[i];
    g->StartBreak();
    if (pageTaken)
      g->SetHeaderAlreadyPageBreak(true);
    else if (g->NewPage())
      pageTaken = true;
  }
}

// With two pipelines the second runs through its records for each record of the main one, and the
// main one moves when the second is used up.
void TppEngine::Advance() {
  FGroupBreakLevel = static_cast<int>(FGroups.size());
  if (!FMainPipeline) return;
  auto advanceMain = [this] {
    FMainPipeline->Next();
    FMainTraversalPending = true;
    FSecondTraversalPending = FSecondPipeline != nullptr;
  };
  if (!FTwoPipelines) {
    advanceMain();
    CheckGroupBreaks(FMainPipeline);
  } else {
    const bool mainCanMove = !FMainPipeline->NoRecords() && !FMainPipeline->LastRecord();
    const bool secondCanMove = !FSecondPipeline->NoRecords() && !FSecondPipeline->LastRecord();
    if (secondCanMove) {
      FSecondPipeline->Next();
      FSecondTraversalPending = true;
      FMainTraversalPending = false;
      // Checked while the second pipeline may still be at its end, so that its groups break there.
      // First() below clears that state, and the main pipeline's check then sees the first detail
      // record of the new main record.
      CheckGroupBreaks(FSecondPipeline);
      if (FSecondPipeline->Eof()) {
        FSecondTraversalPending = false;
        advanceMain();
        FSecondPipeline->First();
        CheckGroupBreaks(FMainPipeline);
      }
    } else if (mainCanMove) {
      advanceMain();
      FSecondPipeline->First();
      CheckGroupBreaks(FMainPipeline);
    } else {
      // Neither pipeline has a record left. Stepping the main one past its last record gives the
      // Eof that NextRecord takes as the end of the data.
      advanceMain();
    }
  }
  if (FGroupBreakLevel < static_cast<int>(FGroups.size())) {
    StartBreaks();
    AddPrintSections(ppbkGroupHeader | ppbkGroupFooter);
  }
}

// The reverse of Advance. If main record A has details 1 and 2 and B has detail 1, the step back
// from B1 leads to A2: the main pipeline moves back and the second goes to its last record.
void TppEngine::StepBack() {
  if (!FMainPipeline) return;
  auto back = [](TppDataPipeline* p) {
    if (p->Eof())
      p->Last();
    else
      p->Prior();
  };
  if (!FTwoPipelines) {
    back(FMainPipeline);
    return;
  }
  const bool mainCanGoBack = !FMainPipeline->FirstRecord() && !FMainPipeline->NoRecords();
  const bool secondCanGoBack = !FSecondPipeline->FirstRecord() && !FSecondPipeline->NoRecords();
  if (secondCanGoBack) {
    back(FSecondPipeline);
  } else if (mainCanGoBack) {
    back(FMainPipeline);
    FSecondPipeline->Last();
  }
}

void TppEngine::NextRecord() {
  // Group checks work only while this is set. AfterRecordStep clears it before it advances again,
  // so the same break is not started twice.
  FGroupCheckArmed = true;
  RemovePrintSections(ppbkGroupHeader | ppbkColumnHeader | ppbkHeader);
  AddPrintSections(ppbkDetail);
  if (FEndOfData) return;
  if (!FMainPipeline) {
    // Nothing but the report's Stop, its page limit or AutoStop would end a
    // report without data pipeline: it prints its detail once.
    if (Report()->PageLimit() <= 0) EndOfData();
    return;
  }
  Advance();
  if (FMainPipeline->Eof()) {
    EndOfData();
    if (FMainPipeline->Eof())
      FMainPipeline->Last();
    else
      FMainPipeline->Prior();
  } else if (InSet(FPrintingSections, ppbkGroupFooter)) {
    // The step was needed to see that the group ends. Going back makes its last record current
    // again while the footers print.
    StepBack();
  } else {
    FRecordStepPending = true;
  }
}

void TppEngine::SendTraversalEvents() {
  if (FMainTraversalPending && FMainPipeline) FMainPipeline->DoTraversal();
  if (FSecondTraversalPending && FSecondPipeline) FSecondPipeline->DoTraversal();
  SendEventNotify(this, TppEventID::evEngineTraversal, nullptr);
}

void TppEngine::AfterRecordStep() {
  if (!FAdvancePending && !FRecordStepPending) return;
  FGroupCheckArmed = false;
  if (FAdvancePending) {
    FAdvancePending = false;
    FRecordStepPending = false;
    Advance();
    SendTraversalEvents();
    // The repeated step has passed the break, so the footers are done and the next group's headers
    // and details are due. During the summary the footer section stays on.
    if (!InSet(FPrintingSections, ppbkSummary)) RemovePrintSections(ppbkGroupFooter);
    AddPrintSections(ppbkDetail | ppbkGroupHeader);
  } else {
    FRecordStepPending = false;
    SendTraversalEvents();
  }
  // Comes after the step, so the groups take their break values from the record now current.
  InitBreakValues();
}
