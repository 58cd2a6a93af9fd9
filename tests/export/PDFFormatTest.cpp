/*
 * Builds small documents with the PDF writer on a memory stream and checks the bytes, then lets
 * outside readers such as qpdf and pdftotext open the saved copy. A test sets its options, calls
 * Start, adds items, closes each page with Page and takes the document from Finish or FinishTo.
 * Objects are numbered in writing order, so the tests can look many of them up by a fixed number,
 * such as 5 for the first page and 11 for the first font. The remaining tests call the encryption
 * and font name functions without a writer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "export/ExtraUtils.h"
#include "export/PDFFormat.h"
#include "platform/core/CodePage.h"
#include "platform/core/FormatSettings.h"
#include "tests/export/ExportFixtures.h"
#include "tests/export/PDFFiles.h"
#include "tests/report/devices/FileDeviceFixture.h"
#include "tests/support/ExternalTools.h"

namespace {

// Moves on by one character after each hit, so overlapping hits count too: "aa" occurs twice in
// "aaa".
int Count(const std::string& aText, const std::string& aPart) {
  int n = 0;
  for (size_t at = aText.find(aPart); at != std::string::npos; at = aText.find(aPart, at + 1)) ++n;
  return n;
}

// The writer on a memory stream, in the single-byte Western code page unless a test says otherwise.
class PDFWriter : public TWriterTest<TPDFFormat> {
protected:
  void SetUp() override {
    LoadProjectFontAliases();
    // The code page is global and outlasts the test, which is why TearDown sets Big5 again.
    SetActiveCodePage(CP_LATIN1);
    std::string pattern = (std::filesystem::temp_directory_path() / "pdfXXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the name
    // is only valid afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    SetActiveCodePage(CP_BIG5);
    // Setting KEEP_PDF to any value, even an empty one, leaves the files for inspection.
    if (!getenv("KEEP_PDF")) std::filesystem::remove_all(folder);
  }
  // Refers to the writer's own settings. The tests change them before Start.
  TPDFFormatOptions& Options() { return *writer.GlobalOptions.PDF; }
  // The finished document, also saved for the readers.
  std::string FinishTo(const std::string& aName) {
    const std::string pdf = Finish();
    SaveBytes(folder / aName, pdf);
    return pdf;
  }
  // Quoted for use in a shell command.
  std::string File(const std::string& aName) const { return Quoted((folder / aName).string()); }
  // A picture of w x h pixels in one colour.
  TReportImageItem* Image(int32_t aLeft, int32_t aTop, int w, int h, TColor aColor) {
    // The writer takes the top before the left, the reverse of this helper's own parameters. The
    // box is 20 mm square whatever the picture's size in pixels.
    TReportImageItem* item = writer.AddImageItem(aTop, aLeft, 20000, 20000);
    TBitmap picture(w, h, TPixelFormat::pf24bit);
    picture.Canvas().Brush().SetColor(aColor);
    picture.Canvas().FillRect(TRect{0, 0, w, h});
    item->Picture.SetGraphic(&picture);
    item->Stretch = true;
    return item;
  }
  // Takes the object number of a page, not its position in the document, follows its Contents
  // reference and returns the inflated stream. The result is empty if there is no such reference.
  std::string PageContent(const std::string& aPdf, int aPage) {
    const std::smatch m = Match(ObjectText(aPdf, aPage), R"(/Contents (\d+) 0 R)");
    return m.empty() ? std::string() : Content(aPdf, std::stoi(m[1]));
  }
  static std::smatch Match(const std::string& aText, const std::string& aPattern) {
    // A match result points into the searched string, so that string must outlive the call and is
    // kept here. The next call overwrites it, and PageContent calls Match too, so use a result
    // before either is called again.
    static thread_local std::string kept;
    kept = aText;
    std::smatch m;
    std::regex_search(kept, m, std::regex(aPattern));
    return m;
  }

  std::filesystem::path folder;
};

}  // namespace

// The expected order is root 3, tree node 4, page 5, its content 6 and that content's length 7,
// then the procedure set 8, resources 9, link annotations 10 and the first font 11. Other tests
// build on these numbers.
TEST_F(PDFWriter, NumbersTheObjectsOfAOnePageDocumentInWritingOrder) {
  Start();
  Text("Bill 42", 10000, 10000);
  Page();
  const std::string pdf = FinishTo("one.pdf");
  ExpectSoundLayout(pdf);
  EXPECT_EQ(pdf.substr(0, 10), "%PDF-1.2\r\n");
  EXPECT_NE(ObjectText(pdf, 3).find("/Kids [ 4 0 R  ] "), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 4).find("/Kids [ 5 0 R ] "), std::string::npos);
  EXPECT_NE(ObjectText(pdf, 5).find("/Contents 6 0 R >> "), std::string::npos);
  // The length is an object of its own and counts the stored bytes, that is the compressed ones.
  EXPECT_EQ(ObjectText(pdf, 7), std::to_string(StreamData(pdf, 6).size()));
  EXPECT_EQ(ObjectText(pdf, 8), "[ /PDF /Text ] ");
  EXPECT_EQ(ObjectText(pdf, 9), "<<\r\n/Font << \r\n/F0 11 0 R \r\n>>\r\n/ProcSet 8 0 R\r\n>>");
  // The text names no web address, so the list of links is there but empty.
  EXPECT_EQ(ObjectText(pdf, 10), "[ \r\n] ");
  EXPECT_NE(ObjectText(pdf, 11).find("/BaseFont /Arial "), std::string::npos);
  const std::string content = PageContent(pdf, 5);
  EXPECT_TRUE(std::regex_search(content, std::regex("BT\r\n0.000 0.000 0.000 rg\r\n/F0 10 Tf\r\n\\d+ TL\r\n"))) << content;
  EXPECT_NE(content.find("[(Bill 42)]TJ\r\nET"), std::string::npos);
  EXPECT_NE(RunTool("qpdf --check " + File("one.pdf")).find("No syntax or stream encoding errors"), std::string::npos);
  // A file without security still carries an identifier.
  EXPECT_TRUE(std::regex_search(pdf, std::regex("/ID \\[<[0-9A-F]{32}><[0-9A-F]{32}>\\]")));
}

TEST_F(PDFWriter, PutsTenPagesUnderEachTreeNodeAndKeepsAnEmptyDocumentReadable) {
  Start();
  // Finished without a single page, which must still give a file with a valid, empty page tree.
  const std::string empty = FinishTo("empty.pdf");
  ExpectSoundLayout(empty);
  EXPECT_EQ(ObjectText(empty, 3), "<< /Type /Pages \r\n/Kids [  ] \r\n/Count 0 >> ");

  // The writer is used again on the same stream, so the first document has to be cleared away.
  stream.Clear();
  Start();
  // Eleven is the smallest number that needs a second tree node: ten pages under the first and one
  // under the second.
  for (int page = 0; page < 11; ++page) {
    Text("Page " + std::to_string(page + 1), 10000, 10000);
    Page();
  }
  const std::string pdf = FinishTo("eleven.pdf");
  ExpectSoundLayout(pdf);
  const std::smatch root = Match(ObjectText(pdf, 3), R"(/Kids \[ (\d+) 0 R (\d+) 0 R  \] \r\n/Count 11 >>)");
  ASSERT_FALSE(root.empty()) << ObjectText(pdf, 3);
  EXPECT_NE(ObjectText(pdf, std::stoi(root[1])).find("/Count 10 "), std::string::npos);
  EXPECT_NE(ObjectText(pdf, std::stoi(root[2])).find("/Count 1 "), std::string::npos);
  EXPECT_NE(RunTool("qpdf --check " + File("eleven.pdf")).find("No syntax or stream encoding errors"),
            std::string::npos);
  EXPECT_EQ(Count(RunTool("pdftotext " + File("eleven.pdf") + " -"), "Page "), 11);
}

TEST_F(PDFWriter, SharesOneArrayBetweenItemsOnABaselineAndEscapesTheirText) {
  Start();
  TReportTextItem* first = Text("a(b)c\\d", 10000, 10000);
  // Where the first text ends, in points: its left edge plus the width from the writer's own font
  // table.
  const long double end = MicronsToPointsExact(10000) + TPDFFontTable::TextWidth(first->Font, first->Text);
  // 10 points after the end of the first: about -1000 in a 10-point font.
  const int32_t second = static_cast<int32_t>(std::llround((end + 10) / 72 / 0.0393701L * 1000));
  Text("x", second, 10000);
  // Starts to the left of the text before it, so it cannot continue the same array and opens a
  // text object of its own.
  Text("left", 2000, 10000);
  Page();
  const std::string content = PageContent(Finish(), 5);
  // Numbers in such an array are thousandths of the font size and move left when positive. A gap
  // of 10 points at size 10 therefore gives -10 * 1000 / 10 = -1000. The position is computed
  // again from the rounded microns, as the writer only knows those.
  const long double k = -(MicronsToPointsExact(second) - end) * 1000 / 10;
  EXPECT_NEAR(static_cast<double>(k), -1000, 1);
  EXPECT_NE(content.find("[(a\\(b\\)c\\\\d)" + FloatToPDF(static_cast<double>(k)) + "(x)]TJ\r\nET\r\nBT\r\n"),
            std::string::npos)
      << content;
  // Two positioned arrays for three texts, because the first two share one.
  EXPECT_EQ(Count(content, "Td\r\n["), 2);
}

TEST_F(PDFWriter, WritesEveryNumberWithAPointWhateverTheDecimalSeparator) {
  const char saved = FormatSettings().DecimalSeparator;
  // A global setting. It is put back right after the document is finished and before the checks.
  FormatSettings().DecimalSeparator = ',';
  Start();
  // These positions do not fall on whole points (10123 microns are about 28.69), so decimals have
  // to be written.
  Text("Total", 10123, 10456);
  TReportShapeItem* shape = writer.AddShapeItem(30000, 10000, 33333, 22222);
  shape->ShapeKind = skEllipse;
  shape->Brush.SetColor(clSilver);
  Page();
  const std::string content = PageContent(Finish(), 5);
  FormatSettings().DecimalSeparator = saved;
  EXPECT_EQ(content.find(','), std::string::npos) << content;
  // Silver is 192 in each channel, and 192 / 255 is 0.753.
  EXPECT_NE(content.find("0.753 0.753 0.753 rg"), std::string::npos);
  // The ellipse is drawn as four curves.
  EXPECT_EQ(Count(content, " c\r\n"), 4);
}

TEST_F(PDFWriter, StoresAPictureOnceAndNamesItOnceInAPagesResources) {
  // Keeps the pixels as they are, so that the stored rows can be compared byte for byte.
  Options().ScaleImages = false;
  Start();
  Image(10000, 10000, 1, 30, clRed);
  Image(40000, 10000, 1, 30, clRed);
  Page();
  // The same picture again on another page, which must not add a second image object.
  Image(10000, 10000, 1, 30, clRed);
  Page();
  const std::string pdf = FinishTo("images.pdf");
  ExpectSoundLayout(pdf);
  EXPECT_EQ(Count(pdf, "/Subtype /Image"), 1);
  const std::string resources = ObjectText(pdf, 9);
  EXPECT_EQ(Count(resources, "/Im"), 1) << resources;
  EXPECT_EQ(ObjectText(pdf, 8), "[ /PDF /Text /ImageC ] ");
  const std::smatch image = Match(resources, R"(/Im(\d+) )");
  // One pixel wide: three bytes a row, red first.
  std::string rows;
  // The length is given because the literal contains zero bytes and would otherwise end after the
  // first one.
  for (int i = 0; i < 30; ++i) rows += std::string("\xFF\0\0", 3);
  // 30 rows of 3 bytes make 90. A picture one pixel wide would show at once if rows were padded to
  // four bytes.
  EXPECT_EQ(Content(pdf, std::stoi(image[1])), rows);
  // The picture is named once in the resources but drawn for each of the page's two items.
  EXPECT_EQ(Count(PageContent(pdf, 5), " Do"), 2);
  EXPECT_NE(RunTool("qpdf --check " + File("images.pdf")).find("No syntax or stream encoding errors"),
            std::string::npos);
}

TEST_F(PDFWriter, LinksATextThatNamesAWebAddressButNoMemo) {
  Start();
  Text("see http://example.com/bill", 10000, 10000, 60000);
  // The capitals and the address alone do not matter here: being a memo is what keeps it from
  // becoming a link.
  Text("HTTP://example.com/memo", 10000, 20000)->IsMemo = true;
  Page();
  const std::string pdf = FinishTo("links.pdf");
  const std::string annotations = ObjectText(pdf, 10);
  const std::smatch link = Match(annotations, R"((\d+) 0 R )");
  ASSERT_FALSE(link.empty()) << annotations;
  EXPECT_EQ(Count(annotations, " 0 R "), 1);
  // The link's target is the whole text of the item, including the word before the address.
  EXPECT_NE(ObjectText(pdf, std::stoi(link[1])).find("/URI <" + TPDFEncryption::ToHex("see http://example.com/bill") + ">"),
            std::string::npos);
  EXPECT_NE(RunTool("qpdf --check " + File("links.pdf")).find("No syntax or stream encoding errors"),
            std::string::npos);
}

struct TSecurityCase {
  const char* Owner;
  const char* User;
  TPDFPermissions Permissions;
  // The permission bits as a signed number: print adds 4, modify 8, copy 16 and annotations 32 to
  // a base of -64. All four give -4, and all but print give -8.
  int P;
  const char* Password;  // opens the file
  const char* Supplied;  // what qpdf takes that password for
};

class PDFSecurity : public PDFWriter, public ::testing::WithParamInterface<TSecurityCase> {};

const TPDFPermissions kAll{TPDFPermission::ppPrint, TPDFPermission::ppModify, TPDFPermission::ppCopy,
                           TPDFPermission::ppModifyAnnot};

// The first case has no password at all, yet denying one permission is enough to encrypt the file,
// which then opens with the empty password. In the second the owner password is empty and the user
// password opens the file as owner.
INSTANTIATE_TEST_SUITE_P(
    Cases, PDFSecurity,
    ::testing::Values(TSecurityCase{"", "", TPDFPermissions{TPDFPermission::ppModify, TPDFPermission::ppCopy,
                                                            TPDFPermission::ppModifyAnnot},
                                    -8, "", "user"},
                      TSecurityCase{"", "secret", kAll, -4, "secret", "owner"},
                      TSecurityCase{"boss", "clerk", TPDFPermissions{TPDFPermission::ppPrint}, -60, "clerk", "user"},
                      TSecurityCase{"boss", "clerk", TPDFPermissions{}, -64, "boss", "owner"}));

TEST_P(PDFSecurity, EncryptsStreamsAndStringsThatTheReadersOpenWithThePassword) {
  const TSecurityCase& c = GetParam();
  Options().OwnerPassword = c.Owner;
  Options().UserPassword = c.User;
  Options().Permissions = c.Permissions;
  Options().Title = "Order 42";
  Start();
  // The address adds a link, so an encrypted string is tested as well as the encrypted streams.
  Text("Purchase order http://example.com", 10000, 10000, 100000);
  Image(10000, 30000, 4, 4, clBlue);
  Page();
  const std::string pdf = FinishTo("secured.pdf");
  ExpectSoundLayout(pdf);
  // The title would be stored as hex digits, so its readable form must not appear in the file.
  EXPECT_EQ(pdf.find(TPDFEncryption::ToHex("Order 42")), std::string::npos);
  const std::string password = std::string("--password=") + c.Password + " ";
  const std::string shown = RunTool("qpdf --show-encryption " + password + File("secured.pdf"));
  EXPECT_NE(shown.find("R = 2\nP = " + std::to_string(c.P) + "\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find(std::string("Supplied password is ") + c.Supplied + " password"), std::string::npos) << shown;
  const bool print = c.Permissions.Contains(TPDFPermission::ppPrint);
  EXPECT_NE(shown.find(std::string("print high resolution: ") + (print ? "allowed" : "not allowed")), std::string::npos);
  EXPECT_NE(RunTool("qpdf --check " + password + File("secured.pdf")).find("No syntax or stream encoding errors"),
            std::string::npos);
  // The readers below then work on the plain copy and need no password.
  RunTool("qpdf --decrypt " + password + File("secured.pdf") + " " + File("open.pdf"));
  EXPECT_NE(RunTool("pdftotext " + File("open.pdf") + " -").find("Purchase order"), std::string::npos);
  EXPECT_NE(RunTool("pdfinfo " + File("open.pdf")).find("Order 42"), std::string::npos);
  // The qdf form writes strings out readably, which shows that the link's target was decrypted
  // correctly.
  EXPECT_NE(RunTool("qpdf --qdf --object-streams=disable " + File("open.pdf") + " -").find("/URI (Purchase order http://example.com)"),
            std::string::npos);
}

TEST_F(PDFWriter, GivesEveryFileItsOwnIdentifierAndKeys) {
  // Writes the same document each time with the same writer, so differences between the results
  // come from the file's identifier and what is derived from it.
  const auto write = [&](const std::string& aUser) {
    Options().UserPassword = aUser;
    stream.Clear();
    Start();
    Text("Same", 10000, 10000);
    Page();
    return Finish();
  };
  const std::regex id("/ID \\[<([0-9A-F]{32})>");
  std::smatch a, b;
  // Kept in named variables because the match results point into these strings.
  const std::string first = write(""), second = write("");
  ASSERT_TRUE(std::regex_search(first, a, id) && std::regex_search(second, b, id));
  EXPECT_NE(a[1].str(), b[1].str());
  const std::string third = write("pw"), fourth = write("pw");
  // 64 hex digits, the 32 bytes of the user entry. The password is the same both times, so only a
  // different key can make the entries differ.
  const std::regex user("/U <([0-9A-F]{64})>");
  ASSERT_TRUE(std::regex_search(third, a, user) && std::regex_search(fourth, b, user));
  EXPECT_NE(a[1].str(), b[1].str());
}

TEST(PDFEncryption, DerivesTheEntriesAndKeysOfRevisionTwo) {
  // No passwords, but no permissions either, which is enough to make the document secured.
  TPDFEncryption security("", "", TPDFPermissions{}, "seed");
  ASSERT_TRUE(security.IsSecured());
  // Derives the entries and the key, so it comes before they are read.
  security.Prepare();
  // Denied permissions with no owner password: the owner entry is not the one an empty password makes.
  EXPECT_NE(security.OwnerEntry(), RC4Crypt(MD5Digest(PadPassword("")).substr(0, 5), PadPassword("")));
  // Revision 2 uses a key of 40 bits.
  EXPECT_EQ(security.DocumentKey().size(), 5u);
  // The user entry is the padding string encrypted with the document key, which is how a reader
  // tests a password.
  EXPECT_EQ(security.UserEntry(), RC4Crypt(security.DocumentKey(), PadPassword("")));
  // RC4 undoes itself with the same object key; another object has another key.
  const std::string secret = security.EncryptString("Total 1,234", 7, 0);
  EXPECT_NE(secret, "Total 1,234");
  EXPECT_EQ(security.EncryptString(secret, 7, 0), "Total 1,234");
  EXPECT_NE(security.EncryptString("Total 1,234", 8, 0), secret);
  // Passwords are brought to exactly 32 bytes; longer ones are cut.
  EXPECT_EQ(PadPassword(std::string(40, 'x')), std::string(32, 'x'));
  // Known results for MD5 and RC4. The checks above compare the code with itself and would not
  // notice an error in the digest or the cipher.
  EXPECT_EQ(TPDFEncryption::ToHex(MD5Digest("abc")), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(TPDFEncryption::ToHex(RC4Crypt("Key", "Plaintext")), "BBF316E8D940AF0AD3");
  // With every permission granted and no password nothing is encrypted and strings pass unchanged,
  // but the identifier is still made.
  TPDFEncryption open("", "", kAll, "seed");
  open.Prepare();
  EXPECT_FALSE(open.IsSecured());
  EXPECT_EQ(open.EncryptString("clear", 3, 0), "clear");
  EXPECT_EQ(open.FileIdentifier().size(), 32u);
}

TEST(PDFFonts, MapsFacesWithoutOutlinesOntoTheStandardFonts) {
  const TFontStyles bold{TFontStyle::fsBold}, italic{TFontStyle::fsItalic};
  const TFontStyles both{TFontStyle::fsBold, TFontStyle::fsItalic};
  // The face is matched by parts of its name and without regard to case. "Arial Times" shows that
  // Times wins over Arial, "Small Fonts" that an unknown face falls back to Times, and Wingdings
  // that the symbol font has no bold form.
  const struct {
    const char* Face;
    TFontStyles Style;
    const char* Name;
  } cases[] = {{"courier", {}, "Courier"},          {"Courier New", both, "Courier-BoldOblique"},
               {"Arial Narrow", bold, "Helvetica-Bold"}, {"Times New Roman", italic, "Times-Italic"},
               {"Small Fonts", {}, "Times-Roman"},    {"Arial Times", bold, "Times-Bold"},
               {"Wingdings", bold, "ZapfDingbats"}};
  for (const auto& c : cases) EXPECT_EQ(PDFBaseFontName(c.Face, c.Style, false), c.Name) << c.Face;
  // With the last argument true the face keeps its own name, without spaces and with the style
  // after a comma.
  EXPECT_EQ(PDFBaseFontName("Times New Roman", both, true), "TimesNewRoman,BoldItalic");
  EXPECT_EQ(PDFDifferences(161).size(), 72u);
  // The number in an entry is a character code; that it equals the charset number passed in is a
  // coincidence.
  EXPECT_EQ(PDFDifferences(161)[0], "161 /dieresistonos");
  EXPECT_EQ(PDFDifferences(204).size(), 96u);
  EXPECT_EQ(PDFDifferences(204)[38], "198 /afii10024");
  EXPECT_TRUE(PDFDifferences(136).empty());
  // A space or a bracket would end a PDF name, so each is written as # and its hex code.
  EXPECT_EQ(PDFName("My Font(1)"), "My#20Font#281#29");
}

TEST_F(PDFWriter, SharesAFontEntryAcrossSizesAndEmbedsWhereAsked) {
  // In capitals on purpose: the list is compared with the face name regardless of case.
  Options().FontsToEmbed.Add("ARIAL");
  Start();
  const TFontStyles both{TFontStyle::fsBold, TFontStyle::fsItalic};
  // Two sizes of one face and style, which must share a font object. With Courier New and the
  // Greek Times that makes three.
  for (int size : {8, 12}) {
    TReportTextItem* item = Text("Size " + std::to_string(size), 10000, size * 2000);
    item->Font.SetStyle(both);
    item->Font.SetSize(size);
    item->Font.SetCharset(ANSI_CHARSET);
  }
  Text("Plain", 10000, 40000)->Font.SetName("Courier New");
  TReportTextItem* greek = Text("\xC1\xE2\xE3", 10000, 50000);  // Alpha beta gamma
  greek->Font.SetName("Times New Roman");
  // 161 is the Greek charset. This font is embedded although it is not on the list, while Courier
  // New, also not listed, is not.
  greek->Font.SetCharset(161);
  Page();
  const std::string pdf = FinishTo("fonts.pdf");
  ExpectSoundLayout(pdf);
  EXPECT_EQ(Count(pdf, "/Type /Font "), 3);
  EXPECT_NE(ObjectText(pdf, 11).find("/BaseFont /Arial,BoldItalic "), std::string::npos);
  EXPECT_NE(pdf.find("/FontName /TimesNewRoman-161"), std::string::npos);
  // 193 is 0xC1, the first byte of the Greek text.
  EXPECT_EQ(Count(pdf, "\r\n193 /Alpha\r\n"), 1);
  const std::string fonts = RunTool("pdffonts " + File("fonts.pdf"));
  EXPECT_TRUE(std::regex_search(fonts, std::regex("Arial,BoldItalic +TrueType +WinAnsi +yes"))) << fonts;
  EXPECT_TRUE(std::regex_search(fonts, std::regex("CourierNew +TrueType +WinAnsi +no"))) << fonts;
  EXPECT_TRUE(std::regex_search(fonts, std::regex("TimesNewRoman +TrueType +Custom +yes"))) << fonts;
  const std::string text = RunTool("pdftotext " + File("fonts.pdf") + " -");
  // Position 0 means that the extracted text begins with these lines.
  EXPECT_EQ(text.find("Size 8\n\nSize 12\n\nPlain\n\xCE\x91\xCE\xB2\xCE\xB3"), 0u) << text;
}

TEST_F(PDFWriter, WritesBig5TextThatTheReadersGiveBackAsUnicode) {
  // Replaces the Latin-1 page chosen in SetUp.
  SetActiveCodePage(CP_BIG5);
  Start();
  // 採購單 (trail bytes 0x5C and 0x40 among them: 功 and 許), in the Ming face, and in Arial from the fallback face.
  TReportTextItem* title = Text("\xB1\xC4\xC1\xCA\xB3\xE6 \xA5\x5C\xB3\x5C (42)", 10000, 10000, 100000);
  title->Font.SetName("\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9");  // 新細明體
  Text("Total \xA6\x58\xAD\x70", 10000, 20000, 100000);     // 合計
  // A memo takes its lines from WrappedText, so its own text stays empty.
  TReportTextItem* memo = Text("", 10000, 30000, 100000);
  memo->IsMemo = true;
  memo->WrappedText.Add("\xB2\xC4\xA4\x40\xA6\xE6");  // 第一行
  memo->WrappedText.Add("line\ttwo");
  memo->TabStops.Add("30000");
  Page();
  const std::string pdf = FinishTo("big5.pdf");
  ExpectSoundLayout(pdf);
  EXPECT_NE(RunTool("qpdf --check " + File("big5.pdf")).find("No syntax or stream encoding errors"), std::string::npos);
  const std::string text = RunTool("pdftotext -layout " + File("big5.pdf") + " -");
  EXPECT_NE(text.find("\xE6\x8E\xA1\xE8\xB3\xBC\xE5\x96\xAE \xE5\x8A\x9F\xE8\xA8\xB1 (42)"), std::string::npos) << text;
  EXPECT_NE(text.find("Total \xE5\x90\x88\xE8\xA8\x88"), std::string::npos) << text;
  EXPECT_NE(text.find("\xE7\xAC\xAC\xE4\xB8\x80\xE8\xA1\x8C"), std::string::npos) << text;
  // The tab is not a character in the output but a gap, which the reader shows as spaces.
  EXPECT_TRUE(std::regex_search(text, std::regex("line +two"))) << text;
  const std::string fonts = RunTool("pdffonts " + File("big5.pdf"));
  // The last three columns mean embedded, subset and with a Unicode map. The map is what lets a
  // reader return the text.
  EXPECT_EQ(Count(fonts, "CID TrueType      Identity-H       yes yes yes"), 3) << fonts;
}

TEST_F(PDFWriter, SetsATextColourAgainAfterAnOpaqueBackgroundTurnedTheFillBlack) {
  Start();
  Text("red", 10000, 10000)->Font.SetColor(clRed);
  TReportTextItem* boxed = Text("boxed", 10000, 20000);
  boxed->Font.SetColor(clRed);
  boxed->Transparent = false;
  boxed->Color = clYellow;
  Page();
  const std::string content = PageContent(Finish(), 5);
  const size_t background = content.find("1.000 1.000 0.000 rg");
  ASSERT_NE(background, std::string::npos) << content;
  // The search starts at the background, because the red of the first text would otherwise satisfy
  // it.
  EXPECT_NE(content.find("1.000 0.000 0.000 rg", background), std::string::npos) << content;
}

TEST_F(PDFWriter, StoresPicturesAsJPEGDataWhenAsked) {
  Options().ImageFormat = TReportImageFormat::riJPEG;
  Start();
  Image(10000, 10000, 8, 8, clGreen);
  Page();
  const std::string pdf = FinishTo("jpeg.pdf");
  ExpectSoundLayout(pdf);
  // Filters are undone in the order listed, so the JPEG data is itself compressed once more.
  EXPECT_NE(pdf.find("/Filter [ /FlateDecode /DCTDecode ]"), std::string::npos);
  EXPECT_NE(RunTool("qpdf --check " + File("jpeg.pdf")).find("No syntax or stream encoding errors"), std::string::npos);
  EXPECT_NE(RunTool("pdfimages -list " + File("jpeg.pdf")).find("jpeg"), std::string::npos);
}

TEST_F(PDFWriter, TurnsRotatedTextAboutItsCorner) {
  Start();
  Text("up", 10000, 10000)->Angle = 90;
  Text("down", 10000, 40000)->Angle = -90;
  Page();
  const std::string content = PageContent(Finish(), 5);
  const long double X0 = MicronsToPointsExact(10000), H = MicronsToPointsExact(4000), W = MicronsToPointsExact(15000);
  // The page is 11 inches or 792 points high, and PDF measures upwards from the bottom edge, so
  // the distances from the top are subtracted.
  const long double t1 = 792 - MicronsToPointsExact(10000) - 12, t2 = 792 - MicronsToPointsExact(40000) - 12;
  // 90 degrees: moved right by three quarters of the height and down by the width less the height.
  EXPECT_NE(content.find("0.0 1.0 -1.0 0.0 " + FloatToPDF(static_cast<double>(X0 + 0.75L * H)) + " " +
                         FloatToPDF(static_cast<double>(t1 - W + H)) + " Tm\r\n0 0 Td (up) Tj \r\nET\r\nQ"),
            std::string::npos)
      << content;
  // A negative angle keeps the corner where it is.
  EXPECT_NE(content.find("0.0 -1.0 1.0 0.0 " + FloatToPDF(static_cast<double>(X0)) + " " +
                         FloatToPDF(static_cast<double>(t2)) + " Tm"),
            std::string::npos)
      << content;
}

TEST_F(PDFWriter, ShowsRichTextAsItsLinesInArialNine) {
  Options().RichTextAsImage = false;
  Start();
  Text("red", 10000, 10000)->Font.SetColor(clRed);
  // The first argument is the rich text, the second its plain lines. The line end after "two" must
  // not produce a third line.
  RichText("", "one (1)\r\ntwo\r\n", 20000, 30000);
  Page();
  const std::string pdf = FinishTo("rich.pdf");
  const std::string content = PageContent(pdf, 5);
  const std::string x = std::to_string(MicronsToPointsRounded(20000));
  // 279400 microns are the page height of 792 points. Less about 85 for the top, less 12 and plus
  // 2, the first line stands at about 697.
  const std::string y = std::to_string(MicronsToPointsRounded(279400) - MicronsToPointsRounded(30000) - 12 + 2);
  // In black though the text before it is red; the one Arial font serves both sizes.
  EXPECT_TRUE(std::regex_search(content, std::regex("ET\r\nBT\r\n0.000 0.000 0.000 rg\r\n/F0 9 Tf\r\n\\d+ TL\r\n" + x +
                                                    " " + y + " Td \\(one \\\\\\(1\\\\\\)\\) Tj T\\* \\(two\\) Tj T\\* "
                                                    "\r\nET\r\n")))
      << content;
}

TEST_F(PDFWriter, ShowsBig5RichTextThatReadersGiveBack) {
  SetActiveCodePage(CP_BIG5);
  Options().RichTextAsImage = false;
  Start();
  // The last character before the line end has the trail byte 0x5C, a backslash, which PDF strings
  // use for escapes. Handling the text byte by byte would damage it.
  RichText("", "\xB1\xC4\xC1\xCA\xB3\xE6 \xA5\x5C\r\nPurchase\r\n", 20000, 30000);  // 採購單 功
  Page();
  FinishTo("big5-rich.pdf");
  EXPECT_NE(RunTool("qpdf --check " + File("big5-rich.pdf")).find("No syntax or stream encoding errors"),
            std::string::npos);
  const std::string text = RunTool("pdftotext " + File("big5-rich.pdf") + " -");
  EXPECT_NE(text.find("\xE6\x8E\xA1\xE8\xB3\xBC\xE5\x96\xAE \xE5\x8A\x9F\nPurchase"), std::string::npos) << text;
}
