#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Streams.h"
#include "report/model/ppSettings.h"

class TppPrinter;
class TppPDFFontManager;
class TppPDFImageManager;
class TppPDFXObject;
class TppPDFXref;

// A numbered object of the PDF file: it writes its text when the object table numbers it.
class TppPDFObject {
public:
  TppPDFObject() = default;
  TppPDFObject(const TppPDFObject&) = delete;
  TppPDFObject& operator=(const TppPDFObject&) = delete;
  virtual ~TppPDFObject() = default;

  // Binds the object to the stream at its current position under the number.
  virtual void WriteObject(TStream* aStream, int32_t aNumber);

  static std::string FormatNumber(double aValue);
  void SetOffset(int64_t aPosition) { FOffset = aPosition; }
  // The object's text, written elsewhere first, now stands in the stream at the position.
  void Relocate(TStream* aStream, int64_t aPosition) {
    FStream = aStream;
    FOffset = aPosition;
  }
  void SetPrinter(TppPrinter* aPrinter) { FPrinter = aPrinter; }
  void WriteLine(std::string_view aText);
  void WriteText(std::string_view aText);
  static void WriteLineTo(TMemoryStream& aBuffer, std::string_view aText);

  int64_t GetOffset() const { return FOffset; }
  int32_t GetObjectNumber() const { return FObjectNumber; }
  TStream* GetStream() const { return FStream; }
  TppPrinter* GetPrinter() const { return FPrinter; }

protected:
  // "N 0 obj".
  std::string ObjectLine() const;

private:
  TStream* FStream = nullptr;
  int64_t FOffset = 0;
  int32_t FObjectNumber = 0;
  TppPrinter* FPrinter = nullptr;
};

// An object numbered early whose text waits in a buffer of its own until the job ends.
class TppPDFBufferedObject : public TppPDFObject {
public:
  // Makes the file's position the object's offset and copies the buffer there.
  virtual void WriteToFile();

protected:
  TMemoryStream& Buffer() { return FBuffer; }
  void BufferLine(std::string_view aText) { WriteLineTo(FBuffer, aText); }

private:
  TMemoryStream FBuffer;
};

class TppPDFProcSet : public TppPDFObject {
public:
  void WriteObject(TStream* aStream, int32_t aNumber) override;
};

class TppPDFGState : public TppPDFObject {
public:
  void WriteObject(TStream* aStream, int32_t aNumber) override;
};

class TppPDFInfo : public TppPDFObject {
public:
  void WriteObject(TStream* aStream, int32_t aNumber) override;
  void SetAuthor(const std::string& aValue) { FAuthor = aValue; }
  void SetKeywords(const std::string& aValue) { FKeywords = aValue; }
  void SetSubject(const std::string& aValue) { FSubject = aValue; }
  void SetTitle(const std::string& aValue) { FTitle = aValue; }
  // The local time now as yyyymmddhhnnss.
  static std::string GetCreationDate();

private:
  std::string FAuthor, FKeywords, FSubject, FTitle;
};

// Refers to the page tree as the next object.
class TppPDFCatalog : public TppPDFObject {
public:
  void WriteObject(TStream* aStream, int32_t aNumber) override;
};

class TppPDFPageTree : public TppPDFBufferedObject {
public:
  void BeginTree();
  void AddKid(int32_t aObjectNumber);
  // Closes the kid list and writes the tree to the file.
  void FinishTree();

private:
  int32_t FKidCount = 0;
};

// Where a stream dictionary's length goes: nine blanks, overwritten once the length is known.
class TppPDFLengthPlaceholder {
public:
  // Writes "<key>" and the blanks, and remembers where.
  void Begin(TStream& aStream, std::string_view aKey);
  void Fill(TStream& aStream, int64_t aLength) const;

private:
  int64_t FPosition = 0;
};

// One page's content stream: the head goes to the file when numbered, the compressed page
// buffer and the tail when the page is finished.
class TppPDFContent : public TppPDFObject {
public:
  void WriteObject(TStream* aStream, int32_t aNumber) override;
  void SetData(TMemoryStream* aBuffer) { FData = aBuffer; }
  void SetCompressionLevel(TppCompressionLevel aLevel) { FCompressionLevel = aLevel; }
  void BeginStream();
  // Compresses the page buffer, once; it touches nothing but the buffer.
  void CompressData();
  void EndStream();

private:
  TppCompressionLevel FCompressionLevel = TppCompressionLevel::clDefault;
  TMemoryStream* FData = nullptr;
  bool FCompressed = false;
  int64_t FDataStart = 0, FDataEnd = 0;
  TppPDFLengthPlaceholder FLength;
};

class TppPDFPage : public TppPDFObject {
public:
  void SetParent(int32_t aNumber) { FParent = aNumber; }
  void SetProcSet(int32_t aNumber) { FProcSet = aNumber; }
  void SetExtGState(int32_t aNumber) { FExtGState = aNumber; }
  void SetContents(int32_t aNumber) { FContents = aNumber; }
  void SetMediaHeight(double aPoints) { FMediaHeight = aPoints; }
  void SetMediaWidth(int32_t aPoints) { FMediaWidth = aPoints; }
  // Writes the page with the images of the current page and every font of the job so far.
  void WritePage(const TppPDFXref& aXref);

private:
  int32_t FParent = 0, FProcSet = 0, FExtGState = 0, FContents = 0;
  double FMediaHeight = 0;
  int32_t FMediaWidth = 0;
};

// The object table: numbers the objects in the order they are added, owns them, and writes
// the cross-reference table.
class TppPDFXref {
public:
  TppPDFXref();
  ~TppPDFXref();
  TppPDFXref(const TppPDFXref&) = delete;
  TppPDFXref& operator=(const TppPDFXref&) = delete;

  void SetStream(TStream* aStream) { FStream = aStream; }
  void SetPrinter(TppPrinter* aPrinter) { FPrinter = aPrinter; }
  // Takes the object and numbers it.
  void AddObject(TppPDFObject* aObject) { AddObject(aObject, FStream); }
  // The same, with the object writing its text into the stream instead of the file.
  void AddObject(TppPDFObject* aObject, TStream* aStream);
  void NextPage() { ++FPageCounter; }
  int32_t ObjectCount() const { return static_cast<int32_t>(FObjects.size()); }
  int32_t XObjectCount() const { return static_cast<int32_t>(FXObjects.size()); }
  TppPDFXObject* XObjects(int aIndex) const { return FXObjects[aIndex]; }
  void WriteXref();
  static std::string FormatOffset(int64_t aOffset);

  TStream* GetStream() const { return FStream; }
  int32_t GetPageCounter() const { return FPageCounter; }
  TppPDFImageManager& GetImageManager() const { return *FImageManager; }
  TppPDFFontManager& GetFontManager() const { return *FFontManager; }

private:
  TStream* FStream = nullptr;
  int32_t FPageCounter = 0;
  std::vector<std::unique_ptr<TppPDFObject>> FObjects;
  std::vector<TppPDFXObject*> FXObjects;
  std::unique_ptr<TppPDFImageManager> FImageManager;
  std::unique_ptr<TppPDFFontManager> FFontManager;
  TppPrinter* FPrinter = nullptr;
};
