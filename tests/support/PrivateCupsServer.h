#pragma once
#include <filesystem>
#include <string>
#include <sys/types.h>

// A CUPS scheduler of the test's own, in a temporary folder, with one PDF
// printer; clients reach it through CUPS_SERVER while it runs.
class TPrivateCupsServer {
public:
  TPrivateCupsServer() = default;
  ~TPrivateCupsServer();
  TPrivateCupsServer(const TPrivateCupsServer&) = delete;
  TPrivateCupsServer& operator=(const TPrivateCupsServer&) = delete;

  // Empty when it runs, else why it cannot.
  std::string Start(const std::string& pdfPrinterName);
  void Stop();
  // Where cups-pdf writes the jobs of this user.
  static std::filesystem::path PdfFolder();
  // The PDF of the job whose title begins with aPrefix, once it is complete; empty when none came.
  static std::filesystem::path WaitForPdf(const std::string& aPrefix);

private:
  std::filesystem::path FDir;
  pid_t FPid = 0;
  std::string FOldServer;
  bool FHadServer = false;
};
