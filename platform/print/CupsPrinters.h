#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/print/PrinterCatalog.h"

// The printing system's side of the catalogue. Each call reads the server named
// by CUPS_SERVER (or the client configuration) afresh.
namespace CupsPrinters {

// The destinations; `defaultName` receives the default one (empty when none).
std::vector<TPrinterListing> List(std::string& defaultName);

std::optional<TPrinterDescription> Describe(const std::string& name);

// Queues a PDF document with the job settings; returns the job id.
int Submit(const TPrinterDescription& printer, const TPrintJobSettings& settings,
           const std::filesystem::path& pdf, const std::string& title);

}  // namespace CupsPrinters
