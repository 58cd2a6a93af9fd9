#pragma once

// The runtime's classes and devices the program uses, from start-up to exit:
// the component classes of the templates (texts, shapes, lines, images,
// sub-reports), their code module, "ReportTextFile" and the export devices
// ("GraphicFile" among them).
struct TRuntimeRegistration {
  TRuntimeRegistration();
  ~TRuntimeRegistration();
  TRuntimeRegistration(const TRuntimeRegistration&) = delete;
  TRuntimeRegistration& operator=(const TRuntimeRegistration&) = delete;
};
