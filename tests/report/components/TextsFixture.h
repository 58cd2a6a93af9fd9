#pragma once
// A report with header, detail and footer bands over a small table, an
// engine whose page numbers the test sets, and a driver that generates
// records and pages the way the band pass does, into a recording device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Variant.h"
#include "platform/db/DB.h"
#include "report/components/ppCtrls.h"

class TComponent;
class TppCustomEngine;
class TppCustomReport;
class TppCustomComponent;
class TppBand;
class TppPage;
class TppDBPipeline;
class TClientDataSet;
class TRecordingDevice;

namespace texts_test {

// 2026-12-26 09:30:15, the clock of every test here.
TDateTime FixedNow();

class TTextsFixture : public ::testing::Test {
protected:
  TTextsFixture();
  ~TTextsFixture() override;

  // The table behind the pipeline: fields, then rows.
  void MakeTable(const std::vector<TFieldDef>& aDefs, const std::vector<std::vector<Variant>>& aRows);
  // Components are owned by the form and join the band.
  template <class T>
  T* Add(TppBand* aBand) {
    auto* c = new T(Form);
    Join(c, aBand);
    return c;
  }
  void Join(TppCustomComponent* aComponent, TppBand* aBand);

  // Starts the run: printing, StartOfReport and InitForReport of each component.
  void StartRun(bool aFirstPass = false);
  // The second pass of a two-pass run: page numbers and records from the start.
  void StartSecondPass();
  void EndRun();
  // Opens a page (header band printed), one record of the detail band per
  // call, closes the page (footer band printed) and sends it to the device.
  void StartPage();
  void PrintRecord();
  void EndPage();
  // Traverses the whole table, aPerPage records per page.
  void PrintTable(int aPerPage);

  // Texts of the page's draw commands of a component, in page order.
  std::vector<std::string> Texts(int aPageIndex, const TppCustomComponent* aComponent) const;
  std::vector<std::string> TextsOfAllPages(const TppCustomComponent* aComponent) const;

  TComponent* Form;
  TppCustomReport* Report;
  TppBand* Header;
  TppBand* Detail;
  TppBand* Footer;
  TppCustomEngine* Engine;
  TClientDataSet* DataSet = nullptr;
  TppDBPipeline* Pipeline = nullptr;
  TRecordingDevice* Device;
  // What the engine answers; the driver moves the page numbers.
  TppEngineInfo State;
  TppPage* Page = nullptr;
  std::vector<TppCustomComponent*> Components;

private:
  void StartPass(bool aFirstPass);
  TFormatSettings FSavedSettings;
};

}  // namespace texts_test
