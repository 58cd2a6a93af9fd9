#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/report/devices/FileDeviceFixture.h"
#include "tests/support/ExternalTools.h"

// What xmllint says of a file: well formed or its messages; skipped without xmllint.
struct XmlCheck {
  bool Skipped = false;
  bool WellFormed = false;
  std::string Errors;
};

inline XmlCheck CheckXml(const std::string& aPath) {
  XmlCheck check;
  if (!HaveTool("xmllint")) {
    check.Skipped = true;
    return check;
  }
  check.Errors = RunTool("xmllint --noout " + Quoted(aPath) + " 2>&1; echo \"rc=$?\"");
  check.WellFormed = check.Errors == "rc=0\n";
  return check;
}

// The document as headless Chromium builds it, serialized in UTF-8; empty without the browser.
inline std::string ChromiumDom(const std::string& aPath) {
  if (!HaveTool("chromium-headless-shell")) return std::string();
  return RunTool("timeout 120 chromium-headless-shell --no-sandbox --disable-gpu --user-data-dir=" +
                 Quoted((std::filesystem::path(aPath).parent_path() / "chromium-profile").string()) + " --dump-dom " +
                 Quoted("file://" + aPath));
}

// A word-processor file converted by LibreOffice to the given format (txt as
// UTF-8 text); the output's path, empty when the reader failed or is missing.
inline std::string SofficeConvert(const std::filesystem::path& aFile, const std::string& aFormat) {
  if (!HaveTool("soffice")) return std::string();
  const std::filesystem::path folder = aFile.parent_path();
  const std::filesystem::path out = folder / "soffice-out";
  const std::string filter = aFormat == "txt" ? "txt:Text (encoded):UTF8" : aFormat;
  RunTool("timeout 180 soffice -env:UserInstallation=file://" + (folder / "soffice-profile").string() +
          " --headless --norestore --convert-to " + Quoted(filter) + " --outdir " + Quoted(out.string()) + " " +
          Quoted(aFile.string()));
  const std::filesystem::path result = out / aFile.filename().replace_extension("." + aFormat);
  return std::filesystem::exists(result) ? result.string() : std::string();
}
