/*
 * Writes the basic objects of a PDF file and the cross-reference table that locates them. Adding
 * an object to the table gives it a number and calls its WriteObject, which writes text at once,
 * fills a buffer for later or just binds the object to its stream. Objects remember the offset
 * where their text starts, and WriteXref lists those offsets, so they must be final before it
 * runs. Stream lengths that are not known in advance are patched into blanks reserved for them.
 */
#include "report/devices/pdf/ppPDFObjects.h"

#include <algorithm>
#include <ctime>

#include "report/devices/pdf/ppPDFFonts.h"
#include "report/devices/pdf/ppPDFImages.h"
#include "report/devices/pdf/ppPDFUtils.h"

using U = TppPDFUtils;

// TppPDFObject

void TppPDFObject::WriteObject(TStream* aStream, int32_t aNumber) {
  // Overrides call this before writing, because the offset must be where the text starts and
  // ObjectLine needs the number. With a null stream the object still gets its number, but
  // WriteLine and WriteText drop their text.
  FStream = aStream;
  FOffset = aStream ? aStream->Position() : 0;
  FObjectNumber = aNumber;
}

std::string TppPDFObject::FormatNumber(double aValue) { return U::FormatNumber(aValue); }

void TppPDFObject::WriteLine(std::string_view aText) {
  if (FStream) U::WriteLine(*FStream, aText);
}

void TppPDFObject::WriteText(std::string_view aText) {
  if (FStream) U::WriteText(*FStream, aText);
}

void TppPDFObject::WriteLineTo(TMemoryStream& aBuffer, std::string_view aText) { U::WriteLine(aBuffer, aText); }

std::string TppPDFObject::ObjectLine() const { return std::to_string(FObjectNumber) + " 0 obj"; }

void TppPDFBufferedObject::WriteToFile() {
  if (!GetStream()) return;
  // Replaces the offset noted at numbering, which was the stream's position then and not where the
  // buffered text lands.
  SetOffset(GetStream()->Position());
  U::CopyBuffer(FBuffer, *GetStream());
}

// The fixed objects

void TppPDFProcSet::WriteObject(TStream* aStream, int32_t aNumber) {
  TppPDFObject::WriteObject(aStream, aNumber);
  WriteLine(ObjectLine());
  WriteLine("[/PDF /Text /ImageB /ImageC]");
  WriteLine("endobj");
}

void TppPDFGState::WriteObject(TStream* aStream, int32_t aNumber) {
  TppPDFObject::WriteObject(aStream, aNumber);
  WriteLine(ObjectLine());
  WriteLine("<< /Type /ExtGState");
  WriteLine("/SA true");
  WriteLine(">>");
  WriteLine("endobj");
}

std::string TppPDFInfo::GetCreationDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
  return text;
}

void TppPDFInfo::WriteObject(TStream* aStream, int32_t aNumber) {
  TppPDFObject::WriteObject(aStream, aNumber);
  WriteLine(ObjectLine());
  WriteLine("<< /Creator (ReruduDezuvev)");
  WriteLine("/CreationDate (D:" + GetCreationDate() + ")");
  // PDF strings are delimited by parentheses, so free text goes through EscapeText before it is
  // put between them.
  WriteLine("/Title (" + U::EscapeText(FTitle) + ")");
  WriteLine("/Author (" + U::EscapeText(FAuthor) + ")");
  WriteLine("/Producer (ReruduDezuvev)");
  WriteLine("/Keywords (" + U::EscapeText(FKeywords) + ")");
  WriteLine("/Subject (" + U::EscapeText(FSubject) + ") >>");
  WriteLine("endobj");
}

void TppPDFCatalog::WriteObject(TStream* aStream, int32_t aNumber) {
  TppPDFObject::WriteObject(aStream, aNumber);
  WriteLine(ObjectLine());
  WriteLine("<< /Type /Catalog");
  // The number is assumed, not looked up: a catalog numbered 1 points to object 2, so the page
  // tree must be added directly after it.
  WriteLine("/Pages " + std::to_string(aNumber + 1) + " 0 R");
  WriteLine(">>");
  WriteLine("endobj");
}

// TppPDFPageTree

void TppPDFPageTree::BeginTree() {
  // The tree must already be in the object table, or this line would carry the number 0.
  BufferLine(ObjectLine());
  BufferLine("<< /Type /Pages");
  BufferLine("/Kids[");
}

void TppPDFPageTree::AddKid(int32_t aObjectNumber) {
  BufferLine(std::to_string(aObjectNumber) + " 0 R");
  // Counted here because the total is written after the list is closed.
  ++FKidCount;
}

void TppPDFPageTree::FinishTree() {
  BufferLine("]");
  BufferLine("/Count " + std::to_string(FKidCount));
  BufferLine(">>");
  BufferLine("endobj");
  WriteToFile();
  Buffer().Clear();
}

// TppPDFLengthPlaceholder

void TppPDFLengthPlaceholder::Begin(TStream& aStream, std::string_view aKey) {
  U::WriteText(aStream, aKey);
  // The position after the key is where the first digit will go.
  FPosition = aStream.Position();
  U::WriteLine(aStream, "         ");
}

// Must get the stream given to Begin. The digits overwrite the blanks from the left, and the
// blanks left over are harmless white space: 1234 leaves five. Nine digits fit, so lengths up to
// 999999999. The position then returns to the end, so that writing can go on there.
void TppPDFLengthPlaceholder::Fill(TStream& aStream, int64_t aLength) const {
  const int64_t end = aStream.Position();
  aStream.SetPosition(FPosition);
  U::WriteText(aStream, std::to_string(aLength));
  aStream.SetPosition(end);
}

// TppPDFContent

void TppPDFContent::WriteObject(TStream* aStream, int32_t aNumber) {
  TppPDFObject::WriteObject(aStream, aNumber);
  BeginStream();
}

void TppPDFContent::BeginStream() {
  TStream* file = GetStream();
  if (!file) return;
  WriteLine(ObjectLine());
  FLength.Begin(*file, "<< /Length ");
  WriteLine("/Filter /FlateDecode");
  WriteLine(">>");
  WriteLine("stream");
  // Data begins right after the "stream" line; EndStream subtracts this position to get the
  // length.
  FDataStart = file->Position();
}

void TppPDFContent::CompressData() {
  // The flag keeps a second call from compressing data that is already compressed. The page writer
  // may have run this on a worker thread before EndStream calls it again.
  if (!FData || FCompressed) return;
  U::Compress(*FData, FCompressionLevel);
  FCompressed = true;
}

void TppPDFContent::EndStream() {
  TStream* file = GetStream();
  if (!file || !FData) return;
  CompressData();
  U::CopyBuffer(*FData, *file);
  // Taken before the closing line end, which is not part of the data. From 60 to 1060 gives a
  // length of 1000, and the difference stays right when the text is later copied elsewhere.
  FDataEnd = file->Position();
  WriteLine("");
  WriteLine("endstream");
  WriteLine("endobj");
  FLength.Fill(*file, FDataEnd - FDataStart);
}

// TppPDFPage

void TppPDFPage::WritePage(const TppPDFXref& aXref) {
  WriteLine(ObjectLine());
  WriteLine("<< /Type /Page");
  WriteLine("/Parent " + std::to_string(FParent) + " 0 R");
  WriteLine("/MediaBox [0 0 " + std::to_string(FMediaWidth) + " " + FormatNumber(FMediaHeight) + "]");
  WriteLine("/Resources <<");
  WriteLine("/XObject <<");
  const TppPDFImageManager& images = aXref.GetImageManager();
  std::vector<std::string> listed;
  for (int i = 0; i < images.Count(); ++i) {
    const TppPDFImage& image = images.Images(i);
    // A picture drawn twice on the page under one name is listed once, as a dictionary key must
    // not repeat; the first drawing supplies the object number.
    if (image.PageNo != aXref.GetPageCounter() || std::find(listed.begin(), listed.end(), image.Name) != listed.end())
      continue;
    listed.push_back(image.Name);
    WriteLine("/" + image.Name + " " + std::to_string(image.ObjectNumber) + " 0 R");
  }
  WriteLine(">>");
  WriteLine("/Font <<");
  // Fonts are not filtered by page, so a font must be registered before the page that uses it is
  // written.
  const TppPDFFontManager& fonts = aXref.GetFontManager();
  for (int i = 0; i < fonts.FontCount(); ++i)
    WriteLine("/" + fonts.Fonts(i)->GetName() + " " + std::to_string(fonts.Fonts(i)->GetObjectNumber()) + " 0 R");
  WriteLine(">>");
  WriteLine("/ProcSet " + std::to_string(FProcSet) + " 0 R");
  WriteLine("/ExtGState << /GS1 " + std::to_string(FExtGState) + " 0 R >>");
  WriteLine(">>");
  WriteLine("/Contents " + std::to_string(FContents) + " 0 R");
  WriteLine(">>");
  WriteLine("endobj");
}

// TppPDFXref

TppPDFXref::TppPDFXref()
    : FImageManager(std::make_unique<TppPDFImageManager>()), FFontManager(std::make_unique<TppPDFFontManager>()) {}

// Defined here, where the manager classes are complete; the header only declares them, and
// unique_ptr needs the full types to delete them.
TppPDFXref::~TppPDFXref() = default;

void TppPDFXref::AddObject(TppPDFObject* aObject, TStream* aStream) {
  // The table owns the object from here on. It is counted before it is numbered, so the first
  // object gets 1.
  FObjects.emplace_back(aObject);
  aObject->SetPrinter(FPrinter);
  // A second list without ownership, for reaching the image objects directly.
  if (auto* image = dynamic_cast<TppPDFXObject*>(aObject)) FXObjects.push_back(image);
  aObject->WriteObject(aStream, ObjectCount());
}

std::string TppPDFXref::FormatOffset(int64_t aOffset) {
  std::string digits = std::to_string(aOffset);
  // 1234 becomes 0000001234; ten or more digits stay as they are.
  return std::string(digits.size() < 10 ? 10 - digits.size() : 0, '0') + digits;
}

void TppPDFXref::WriteXref() {
  if (!FStream) return;
  // The count includes entry 0, the head of the free list, so three objects give "0 4".
  std::string table = "xref\r\n0 " + std::to_string(ObjectCount() + 1) + "\r\n0000000000 65535 f\r\n";
  // Table order is number order, so entry N belongs to object N. Each entry must take exactly 20
  // bytes, including its two-byte line end, because readers find entries by position.
  for (const auto& object : FObjects) table += FormatOffset(object->GetOffset()) + " 00000 n\r\n";
  U::WriteText(*FStream, table);
}
