#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "export/ExtraFormat.h"

// Writes the texts of a report as a single-sheet worksheet of the 1-2-3
// record format: each row group a row, each text a cell. Numbers typed as
// integer or floating point become number cells, everything else labels.
class TWK1Format : public TExtraFormat {
public:
  void StartDocument() override;
  void EndDocument() override;
  void WriteItems(const std::vector<TReportItem*>& aItems) override;
  std::string DefaultExtension() const override { return "WK1"; }

protected:
  virtual const TSheetSettings& Settings() const { return FOptions; }
  virtual TExtraFormatOptions& TakeOptions();
  virtual uint16_t Version() const { return 0x0406; }
  // The label's text after its apostrophe prefix.
  virtual std::string LabelBody(const std::string& aLabel) const { return aLabel + '\0'; }
  std::string LabelRecord(const std::string& aLabel, int32_t aColumn) const;

private:
  TWK1FormatOptions FOptions;
};

// The same worksheet with the version of the other spreadsheet program, whose
// labels carry a length byte in place of the closing zero.
class TWQ1Format : public TWK1Format {
public:
  std::string DefaultExtension() const override { return "WQ1"; }

protected:
  const TSheetSettings& Settings() const override { return FOptions; }
  TExtraFormatOptions& TakeOptions() override;
  uint16_t Version() const override { return 0x5120; }
  std::string LabelBody(const std::string& aLabel) const override { return static_cast<char>(aLabel.size()) + aLabel; }

private:
  TWQ1FormatOptions FOptions;
};
