/*
 * Runs one PDF renderer at a time without a device and cuts PDF text apart for the tests. A bench
 * renders each command into a fresh memory stream and returns those bytes, while objects that go
 * through Xref, such as fonts and images, are written to File. Xref and Manager live as long as
 * the bench, so a later render meets what earlier ones left there.
 */
#pragma once
#include "tests/support/PdfInfo.h"

#include <string>
#include <vector>

#include "report/devices/pdf/ppPDFFonts.h"
#include "report/devices/pdf/ppPDFObjects.h"
#include "report/devices/pdf/ppPDFRenderers.h"
#include "report/model/ppPrinter.h"
#include "report/page/ppDrawCommands.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

// One renderer run outside a device: the operators it writes for one command on page 1.
class TRenderBench {
public:
  TRenderBench() {
    LoadProjectFontAliases();
    ppRegisterPDFRenderers();
    Xref.SetStream(&File);
    Xref.SetPrinter(&Printer);
    Xref.NextPage();
  }
  std::string Render(const TppDrawCommand& aCommand) {
    TMemoryStream page;
    TppPDFRenderer* renderer = Manager.GetRenderer(aCommand);
    renderer->SetDrawCommand(aCommand);
    renderer->SetStream(&page);
    renderer->SetSettings(&Settings);
    renderer->SetXref(&Xref);
    renderer->SetPageHeight(PageHeight);
    renderer->SetPrinter(&Printer);
    renderer->Render();
    return std::string(reinterpret_cast<const char*>(page.Memory()), static_cast<size_t>(page.Size()));
  }

  double PageHeight = 841.89022;
  TppPrinter Printer;
  TppPDFSettings Settings;
  TMemoryStream File;
  TppPDFXref Xref;
  TppPDFRendererManager Manager;
};

// The lines of a text split at CR LF.
inline std::vector<std::string> PDFLines(const std::string& aText) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = aText.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(aText.substr(start, end - start));
  if (start < aText.size()) lines.push_back(aText.substr(start));
  return lines;
}

// The data of every stream of a file whose dictionary is compressed, uncompressed, in file order.
inline std::vector<std::string> InflatedStreams(const std::string& aFile) {
  std::vector<std::string> streams;
  for (size_t at = 0; (at = aFile.find("/Length ", at)) != std::string::npos;) {
    // The key is 8 characters long; stoul stops at the first character that is no digit, so what
    // follows the number within the 12 characters does no harm.
    const size_t length = std::stoul(aFile.substr(at + 8, 12));
    const size_t data = aFile.find("stream\r\n", at) + 8;
    const size_t object = aFile.rfind(" obj", at);
    const bool compressed = aFile.substr(object, data - object).find("/FlateDecode") != std::string::npos;
    const std::string raw = aFile.substr(data, length);
    streams.push_back(compressed ? Inflate(raw) : raw);
    // The search goes on behind the data, so bytes of a stream that happen to read like the key
    // are not taken for another dictionary.
    at = data + length;
  }
  return streams;
}
