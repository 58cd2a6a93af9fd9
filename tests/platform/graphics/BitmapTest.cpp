/*
 * Saves, loads, streams and draws bitmaps, JPEGs, metafiles and icons, then checks sizes, pixels,
 * bytes and error messages. Input comes from drawing on a canvas or from strings assembled byte by
 * byte, so the tests need no image files of their own. Two tests write to a folder named after the
 * process and delete it as their last step. Colours that went through JPEG are held to limits
 * rather than exact values.
 */
#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/graphics/Icon.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

namespace {

// The process id keeps parallel test runs apart. A second call returns the same path, and
// create_directories accepts a folder that already exists.
std::filesystem::path TempDir() {
  auto dir = std::filesystem::temp_directory_path() / ("graphics-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 256> buf;
    while (fgets(buf.data(), buf.size(), p)) out += buf.data();
    pclose(p);
  }
  return out;
}

// A bitmap with four coloured quadrants.
void Paint(TBitmap& b) {
  TCanvas& c = b.Canvas();
  const TColor colors[4] = {clRed, clLime, clBlue, clWhite};
  // Bit 0 of i picks the column and bit 1 the row, so i = 3 fills Rect(8, 6, 16, 12) in white. The
  // four blocks exactly cover a 16 x 12 bitmap.
  for (int i = 0; i < 4; ++i) {
    c.Brush().SetColor(colors[i]);
    c.FillRect(Rect((i % 2) * 8, (i / 2) * 6, (i % 2) * 8 + 8, (i / 2) * 6 + 6));
  }
}

struct FormatCase {
  TPixelFormat Format;
  // Bit count expected in the file header. It differs from the format's name for pf15bit, which is
  // stored with 16 bits a pixel.
  int Depth;
};

TEST(Bitmap, EveryPixelFormatRoundTripsAndImageMagickReadsIt) {
  bool identify = HaveTool("identify");
  if (!identify) std::fprintf(stderr, "identify (ImageMagick) not found: files are only read back here\n");
  auto dir = TempDir();
  for (FormatCase c : {FormatCase{TPixelFormat::pf1bit, 1}, FormatCase{TPixelFormat::pf4bit, 4},
                       FormatCase{TPixelFormat::pf8bit, 8}, FormatCase{TPixelFormat::pf15bit, 16},
                       FormatCase{TPixelFormat::pf16bit, 16}, FormatCase{TPixelFormat::pf24bit, 24},
                       FormatCase{TPixelFormat::pf32bit, 32}}) {
    TBitmap bitmap(16, 12, c.Format);
    bitmap.SetPixelsPerInch(200, 200);
    Paint(bitmap);
    auto path = dir / ("format" + std::to_string(static_cast<int>(c.Format)) + ".bmp");
    bitmap.SaveToFile(path);
    TBitmap back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.GetPixelFormat(), c.Format);
    EXPECT_EQ(back.GetWidth(), 16);
    EXPECT_EQ(back.GetHeight(), 12);
    EXPECT_EQ(back.PixelsPerInchX(), 200);
    TColor expectedRed = c.Format == TPixelFormat::pf1bit ? clBlack : clRed;
    EXPECT_EQ(back.Canvas().GetPixel(1, 1), expectedRed) << c.Depth;
    EXPECT_EQ(back.Canvas().GetPixel(15, 11), clWhite) << c.Depth;
    if (identify) {
      // ImageMagick reads the size and the colour of the first quadrant.
      std::string info = Capture("identify -format '%w %h %[fx:int(255*p{1,1}.r)] %[fx:int(255*p{1,1}.g)]' '" +
                                 path.string() + "' 2>&1");
      int w = 0, h = 0, r = -1, g = -1;
      ASSERT_EQ(std::sscanf(info.c_str(), "%d %d %d %d", &w, &h, &r, &g), 4) << info;
      EXPECT_EQ(w, 16);
      EXPECT_EQ(h, 12);
      EXPECT_EQ(r, c.Format == TPixelFormat::pf1bit ? 0 : 255) << c.Depth;
      EXPECT_EQ(g, 0) << c.Depth;
    }
    std::ifstream file(path, std::ios::binary);
    char header[30];
    file.read(header, 30);
    // The bit count sits at offset 28: 14 bytes of file header plus 14 bytes into the info header.
    // It is little-endian, and values up to 32 fit in its low byte.
    EXPECT_EQ(static_cast<unsigned char>(header[28]), c.Depth);
  }
  std::filesystem::remove_all(dir);
}

TEST(Bitmap, ScanLinesAndPalettes) {
  TBitmap bitmap(10, 2, TPixelFormat::pf8bit);
  TPalette palette(256);
  palette[7] = {10, 20, 30};
  bitmap.SetPalette(palette);
  // Writes the palette index straight into row 1, bypassing the canvas. GetPixel then has to look
  // up entry 7, and SetPixel below has to find index 7 from the colour.
  bitmap.ScanLine(1)[3] = 7;
  EXPECT_EQ(bitmap.Canvas().GetPixel(3, 1), RGB(10, 20, 30));
  EXPECT_EQ(bitmap.Canvas().GetPixel(3, 0), RGB(0, 0, 0));
  bitmap.Canvas().SetPixel(0, 0, RGB(10, 20, 30));
  EXPECT_EQ(bitmap.ScanLine(0)[0], 7);
  TBitmap mono(9, 1);
  mono.SetMonochrome(true);
  EXPECT_TRUE(mono.GetMonochrome());
  // Nine pixels need 9 bits, thus 2 bytes, and rows are padded to a multiple of 4.
  EXPECT_EQ(mono.BytesPerScanLine(), 4);
  mono.Canvas().SetPixel(0, 0, clBlack);
  // The leftmost pixel is the highest bit: clearing it for black leaves 0x7F, with the next seven
  // pixels still white.
  EXPECT_EQ(mono.ScanLine(0)[0], 0x7F);  // white is index 1
}

TEST(Bitmap, BrokenFilesGiveClearErrors) {
  // A header that claims a huge bitmap the file does not hold.
  std::string huge = "BM";
  auto put32 = [&](uint32_t v) { for (int k = 0; k < 4; ++k) huge += static_cast<char>(v >> (8 * k)); };
  // File size 64, reserved 0, pixel data at 54, info header of 40 bytes, width 0x7FFFFFFF, height
  // 1. At 24 bits that row would take over 6 billion bytes, more than 32 bits can count, but only
  // 10 follow the headers.
  put32(64), put32(0), put32(54), put32(40), put32(0x7FFFFFFF), put32(1);
  huge += std::string("\1\0\x18\0", 4);
  huge.resize(64, '\0');
  for (std::string data : {std::string(), std::string("BM"), std::string("not a bitmap at all, really"), huge}) {
    TBitmap b;
    std::istringstream in(data);
    try {
      b.LoadFromStream(in);
      ADD_FAILURE() << "accepted " << data.size() << " bytes";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), "Bitmap image is not valid");
    }
  }
  std::istringstream junk("\xFF\xD8 junk");
  TJPEGImage jpeg;
  EXPECT_THROW(jpeg.LoadFromStream(junk), EInvalidGraphic);
  // A valid header announcing one icon, followed by 7 bytes where a 16 byte directory entry is
  // due.
  std::istringstream notIcon(std::string("\0\0\1\0\1\0garbage", 13));
  TIcon icon;
  EXPECT_THROW(icon.LoadFromStream(notIcon), EInvalidGraphic);
  TPicture picture;
  try {
    picture.LoadFromFile("photo.xyz");
    ADD_FAILURE();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Unknown picture file extension (.xyz)");
  }
}

TEST(Jpeg, WrittenWithAQualityAndDecodedBack) {
  TJPEGImage jpeg;
  TBitmap source(40, 30);
  Paint(source);
  // Blue covers the quadrants, since a flat colour survives lossy coding closely enough to test a
  // single pixel.
  source.Canvas().Brush().SetColor(clBlue);
  source.Canvas().FillRect(Rect(0, 0, 40, 30));
  jpeg.Assign(&source);
  std::string sizes[2];
  for (int q : {20, 95}) {
    jpeg.SetCompressionQuality(q);
    std::ostringstream out;
    jpeg.SaveToStream(out);
    sizes[q == 95] = out.str();
  }
  EXPECT_LT(sizes[0].size(), sizes[1].size());
  EXPECT_EQ(sizes[1].substr(0, 2), "\xFF\xD8");
  std::istringstream in(sizes[1]);
  TJPEGImage back;
  back.LoadFromStream(in);
  EXPECT_EQ(back.GetWidth(), 40);
  EXPECT_EQ(back.GetHeight(), 30);
  TColor c = back.Bitmap().Canvas().GetPixel(20, 15);
  EXPECT_LT(GetRValue(c), 16);
  EXPECT_GT(GetBValue(c), 235);
  // A picture reads it by extension and draws it.
  auto path = TempDir() / "blue.jpg";
  back.SaveToFile(path);
  TPicture picture;
  picture.LoadFromFile(path);
  EXPECT_EQ(picture.GetGraphic()->ClassName(), "TJPEGImage");
  TBitmap target(80, 60);
  target.Canvas().StretchDraw(Rect(0, 0, 80, 60), *picture.GetGraphic());
  // Pixel (70, 50) comes from (35, 25) of the 40 x 30 image, so it is blue only if the image was
  // stretched.
  EXPECT_GT(GetBValue(target.Canvas().GetPixel(70, 50)), 235);
  // The streamed form names the class and carries the data.
  TPicture copy;
  copy.ReadData(picture.WriteData());
  EXPECT_EQ(copy.GetWidth(), 40);
  std::filesystem::remove_all(path.parent_path());
}

TEST(Metafile, PlaysBackStretchedOntoAnyCanvas) {
  TMetafile metafile;
  metafile.SetWidth(100);
  metafile.SetHeight(50);
  {
    TMetafileCanvas canvas(metafile);
    canvas.Brush().SetColor(clRed);
    canvas.Pen().SetStyle(TPenStyle::psClear);
    canvas.Rectangle(50, 0, 100, 50);
  }
  ASSERT_FALSE(metafile.Empty());
  // Hundredths of a millimetre: 100 pixels at 96 dpi are 100 * 25.4 / 96 = 26.46 mm.
  EXPECT_EQ(metafile.GetMMWidth(), 2646);
  TBitmap big(400, 200);
  big.SetPixelsPerInch(384, 384);
  // Fourfold stretching moves the rectangle from x 50..100 to 200..400, so 10 lies left of it and
  // 210 inside. The 384 dpi of the target must not scale the picture a second time.
  big.Canvas().StretchDraw(Rect(0, 0, 400, 200), metafile);
  EXPECT_EQ(big.Canvas().GetPixel(10, 100), clWhite);
  EXPECT_EQ(big.Canvas().GetPixel(210, 10), clRed);
  EXPECT_EQ(big.Canvas().GetPixel(399, 199), clRed);
  TMetafile copy(metafile);
  TBitmap small(10, 5);
  small.Canvas().StretchDraw(Rect(0, 0, 10, 5), copy);
  EXPECT_EQ(small.Canvas().GetPixel(9, 4), clRed);
  std::istringstream emf(" EMF");
  EXPECT_THROW(metafile.LoadFromStream(emf), EInvalidGraphic);
}

TEST(Metafile, RecordsTextAndPicturesAndTakesTheExtentOfItsDrawing) {
  LoadProjectFontAliases();
  TMetafile metafile;
  TBitmap square(4, 4);
  square.Canvas().Brush().SetColor(clLime);
  square.Canvas().FillRect(Rect(0, 0, 4, 4));
  int32_t textWidth;
  {
    TMetafileCanvas canvas(metafile);
    canvas.Font().SetName("Arial");
    canvas.Font().SetSize(10);
    canvas.Font().SetColor(clBlack);
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    canvas.TextOut(0, 0, "Hello");
    textWidth = canvas.TextWidth("Hello");
    canvas.StretchDraw(Rect(60, 10, 80, 30), square);
  }
  // No size was set, so the extent comes from the drawing: the picture ends at (80, 30), beyond
  // the text.
  EXPECT_EQ(metafile.GetWidth(), 80);
  EXPECT_EQ(metafile.GetHeight(), 30);
  // Font and brush changes make no records of their own; the text record carries the font it was
  // drawn with. Its height is 10 * 96 / 72, rounded to 13 pixels, and negative because it is a
  // character height.
  ASSERT_EQ(metafile.Records().size(), 2u);
  EXPECT_EQ(metafile.Records()[0].Op, TCanvasOp::coTextOut);
  EXPECT_EQ(metafile.Records()[0].Font.lfHeight, -13);
  // Played back four times larger, the text grows with the picture.
  TBitmap big(320, 120);
  big.Canvas().StretchDraw(Rect(0, 0, 320, 120), metafile);
  int right = 0;
  // Enlarged, the lime square starts at x 240, so the scan stops short of it and finds the
  // rightmost pixel of the text alone.
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 60; ++y)
      if (big.Canvas().GetPixel(x, y) != clWhite) right = std::max(right, x);
  EXPECT_GT(right, 3 * textWidth);
  EXPECT_LE(right, 4 * textWidth + 4);
  EXPECT_EQ(big.Canvas().GetPixel(300, 100), clLime);
  // A metafile drawn into another records it as a picture.
  TMetafile outer;
  {
    TMetafileCanvas canvas(outer);
    canvas.StretchDraw(Rect(0, 0, 40, 15), metafile);
  }
  TBitmap small(40, 15);
  small.Canvas().Draw(0, 0, outer);
  EXPECT_EQ(small.Canvas().GetPixel(37, 12), clLime);
}

TEST(Icon, ReadsTheImageWithItsMask) {
  // One 2 x 2 icon, 24 bits: the left column masked out.
  std::string dib;
  auto put32 = [&](uint32_t v) { for (int k = 0; k < 4; ++k) dib += static_cast<char>(v >> (8 * k)); };
  // Header size, width 2, height 4: the DIB inside an icon counts image rows and mask rows
  // together.
  put32(40), put32(2), put32(4);
  dib += std::string("\1\0\x18\0", 4);
  for (int i = 0; i < 6; ++i) put32(0);
  for (int row = 0; row < 2; ++row) dib += std::string("\0\0\xFF\0\0\xFF\0\0", 8);  // red pixels, padded
  // Set bits are transparent: 0x80 marks the left pixel, and mask rows are padded to 4 bytes.
  for (int row = 0; row < 2; ++row) dib += std::string("\x80\0\0\0", 4);
  std::string file("\0\0\1\0\1\0", 6);
  file += std::string("\2\2\0\0\1\0\x18\0", 8);
  // The image size, 40 + 16 + 8 = 64 bytes, and its offset, the 6 byte header plus one 16 byte
  // entry.
  for (uint32_t v : {static_cast<uint32_t>(dib.size()), 22u})
    for (int k = 0; k < 4; ++k) file += static_cast<char>(v >> (8 * k));
  file += dib;
  std::istringstream in(file);
  TIcon icon;
  icon.LoadFromStream(in);
  EXPECT_EQ(icon.GetWidth(), 2);
  TBitmap target(2, 2);
  target.Canvas().Draw(0, 0, icon);
  EXPECT_EQ(target.Canvas().GetPixel(0, 0), clWhite);
  EXPECT_EQ(target.Canvas().GetPixel(1, 0), clRed);
  // Streamed, an icon is the bare file; a bitmap has its length in front.
  EXPECT_EQ(icon.WriteData(), file);
  TBitmap bitmap(3, 1);
  std::ostringstream bmp;
  bitmap.SaveToStream(bmp);
  const std::string data = bitmap.WriteData();
  const auto size = static_cast<uint32_t>(bmp.str().size());
  // The length is little-endian; two size bytes are enough for this small bitmap, and the upper
  // two are zero.
  EXPECT_EQ(data, std::string({static_cast<char>(size), static_cast<char>(size >> 8), 0, 0}) + bmp.str());
  // Either layout reads.
  for (const std::string& stored : {data, bmp.str()}) {
    TBitmap read;
    read.ReadData(stored);
    EXPECT_EQ(read.GetWidth(), 3);
  }
}

}  // namespace
