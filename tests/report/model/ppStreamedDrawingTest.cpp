/*
 * Checks that fonts, borders and pictures survive streaming as properties of a component. One
 * holder publishes all three. The test fills it, writes it to binary, compares the text form with
 * the expected property lines, then reads the same binary into a second holder and checks the
 * values there.
 */
#include <gtest/gtest.h>

#include "platform/core/Component.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/graphics/Picture.h"
#include "report/model/ppBorder.h"
#include "report/model/ppFonts.h"

namespace {

// A component with the drawing properties printables stream.
class TDrawingHolder : public TComponent {
  DECLARE_CLASSINFO()
public:
  explicit TDrawingHolder(TComponent* owner) : TComponent(owner) {}
  // As the getters return the member itself, the test changes the holder's font, border and
  // picture through them. The setters copy, so the holder stays the owner of its own objects.
  TppFont* GetFont() const { return const_cast<TppFont*>(&FFont); }
  void SetFont(TppFont* font) { FFont.Assign(font); }
  TppBorder* GetBorder() const { return const_cast<TppBorder*>(&FBorder); }
  void SetBorder(TppBorder* border) { FBorder.Assign(border); }
  TPicture* GetPicture() const { return const_cast<TPicture*>(&FPicture); }
  void SetPicture(TPicture* picture) { FPicture.Assign(picture); }

private:
  TppFont FFont;
  TppBorder FBorder;
  TPicture FPicture;
};

}  // namespace

IMPLEMENT_CLASSINFO(TDrawingHolder, (TClassInfo::Define<TDrawingHolder, TComponent>("TDrawingHolder")
                                         .Property("Border", &TDrawingHolder::GetBorder, &TDrawingHolder::SetBorder)
                                         .Property("Font", &TDrawingHolder::GetFont, &TDrawingHolder::SetFont)
                                         .Property("Picture", &TDrawingHolder::GetPicture,
                                                   &TDrawingHolder::SetPicture)))

namespace {

// Writes one component without a list end, which is enough because the test reads it with
// ReadComponent and not as a list.
std::string Write(TDrawingHolder& holder) {
  TMemoryStream stream;
  {
    TWriter writer(stream);
    writer.WriteRootComponent(&holder);
    writer.FlushBuffer();
  }
  // The size is passed explicitly because the binary contains zero bytes, at which a plain C
  // string would end.
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

TEST(StreamedDrawing, FontsBordersAndPicturesRoundTrip) {
  RegisterClass(TDrawingHolder::ClassInfo());
  TDrawingHolder holder(nullptr);
  holder.SetName("Holder");
  holder.GetFont()->SetName("Arial");
  holder.GetFont()->SetSize(12);
  holder.GetFont()->SetStyle({TFontStyle::fsBold});
  holder.GetBorder()->SetBorderPositions({TppBorderPositionType::bpLeft, TppBorderPositionType::bpBottom});
  holder.GetBorder()->SetColor(clRed);
  holder.GetBorder()->SetWeight(1.5f);
  TBitmap bitmap(3, 2);
  // Only one pixel is coloured, and the bitmap is not square, so swapped or shifted rows and
  // columns would be likely to show.
  bitmap.Canvas().SetPixel(1, 1, clBlue);
  holder.GetPicture()->SetGraphic(&bitmap);
  std::string binary = Write(holder);

  TStringStream input(binary), output;
  ObjectBinaryToText(input, output);
  const std::string& text = output.DataString();
  // Some of these lines hold values the test never sets itself, such as the charset, the font
  // colour and Border.Visible, so they also fix what an otherwise untouched property writes.
  for (const char* line : {"Border.BorderPositions = [bpLeft, bpBottom]", "Border.Color = clRed",
                           "Border.Visible = True", "Border.Weight = 1.5", "Font.Charset = DEFAULT_CHARSET",
                           "Font.Color = clWindowText", "Font.Name = 'Arial'", "Font.Size = 12",
                           "Font.Style = [fsBold]", "Picture.Data = {"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // Size and Height describe the same measure, so only Size is stored.
  EXPECT_EQ(text.find("Font.Height"), std::string::npos) << text;

  TDrawingHolder copy(nullptr);
  TStringStream back(binary);
  TReader reader(back);
  // The order is fixed: the root is set first, then the signature at the start of the stream is
  // consumed, and only then can the component follow. Passing the existing copy makes the reader
  // fill it instead of creating a new object.
  reader.SetRoot(&copy);
  reader.ReadSignature();
  reader.ReadComponent(&copy);
  // Height is worked out from the stored size: 12 points at 96 pixels per inch are 12 * 96 / 72 =
  // 16, negative because it measures the character height without internal leading.
  EXPECT_EQ(copy.GetFont()->GetHeight(), -16);
  EXPECT_TRUE(copy.GetFont()->GetStyle().Contains(TFontStyle::fsBold));
  EXPECT_EQ(copy.GetBorder()->GetColor(), clRed);
  EXPECT_FLOAT_EQ(copy.GetBorder()->GetWeight(), 1.5f);
  ASSERT_NE(copy.GetPicture()->GetGraphic(), nullptr);
  // The picture holds a general graphic, so the cast proves that the stored data came back as a
  // bitmap before its pixels are read.
  auto* read = dynamic_cast<TBitmap*>(copy.GetPicture()->GetGraphic());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Canvas().GetPixel(1, 1), clBlue);
  UnRegisterClass(TDrawingHolder::ClassInfo());
}

}  // namespace
