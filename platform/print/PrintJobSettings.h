#pragma once
#include <cstdint>

#include "platform/core/TypInfo.h"

// What a print job is told about the sheet and the job, in place of a Windows
// device mode. Fields says which members the record carries.

PUBLISHED_ENUM(TPrinterOrientation, poPortrait, poLandscape);

// One-sided, or two-sided turned on the long (vertical) or short (horizontal) edge.
enum class TPrintDuplex { pdSimplex, pdVertical, pdHorizontal };

struct TPrintJobSettings {
  enum : uint32_t {
    jfOrientation = 1 << 0,
    jfPaperCode = 1 << 1,
    jfPaperSize = 1 << 2,  // PaperWidth and PaperLength
    jfCopies = 1 << 3,
    jfCollate = 1 << 4,
    jfDuplex = 1 << 5,
    jfBin = 1 << 6,
    jfResolution = 1 << 7,
  };

  uint32_t Fields = 0;
  TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
  int PaperCode = 0;    // Windows paper code; 256 is the custom paper
  int PaperWidth = 0;   // portrait, tenths of a millimetre
  int PaperLength = 0;  // portrait, tenths of a millimetre
  int Copies = 1;
  bool Collate = false;
  TPrintDuplex Duplex = TPrintDuplex::pdSimplex;
  int Bin = 0;  // the printer's bin number
  int XResolution = 0;
  int YResolution = 0;

  bool Has(uint32_t field) const { return (Fields & field) != 0; }
  bool operator==(const TPrintJobSettings&) const = default;
};
