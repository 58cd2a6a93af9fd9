/*
 * Checks the settings objects of a report: how they are streamed, how they copy from each other
 * and which values their setters accept. A holder component publishes one of each, and the fixture
 * turns it into binary and back, or builds the binary from object text to imitate stored data that
 * the writer itself would not produce. The remaining tests use settings objects directly, mostly
 * without an owner. Several rules tie properties together, such as Active to Enabled, so the order
 * of setter calls matters throughout.
 */
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "report/model/ppSettings.h"

namespace {

// Publishes one of each settings object, as a report does.
class TSettingsHolder : public TComponent, public IppOutlineParticipant {
  DECLARE_CLASSINFO()
public:
  explicit TSettingsHolder(TComponent* owner) : TComponent(owner) {}
  TppPDFSettings PDF{this};
  TppEmailSettings Email{this};
  TppPreviewFormSettings Preview{this};
  TppTextSearchSettings Search{this};
  TppBackgroundPrintSettings Background{this};
  // The holder is passed twice because it serves both as a component and as the outline
  // participant, whose OutlineSettingsChanged is called when these settings change.
  TppOutlineSettings Outline{this, this};
  TppOutlineReportSettings ReportOutline{this, this};
  // Counts the calls to OutlineSettingsChanged, so that tests can tell a setter that notifies from
  // a silent read.
  int Notifications = 0;
  void OutlineSettingsChanged() override { ++Notifications; }
  // Only the settings notifications matter here.
  const std::vector<TObject*>& GetOutlineChildren() override { return NoChildren; }
  IppOutlineParticipant* GetOutlineParent() override { return nullptr; }
  const TClassInfo* GetNodeCreatorClass() const override { return &ClassInfo(); }
  TppOutlineSettings* GetOutlineSettings() const override { return GetOutline(); }
  // Stays empty. It is a member because GetOutlineChildren returns a reference, which must outlive
  // the call.
  std::vector<TObject*> NoChildren;

  // The getters are const but hand out the member itself for changing, which lets stored names
  // such as EmailSettings.Password reach into the existing object. The setters copy with Assign,
  // so the holder keeps its own members and never takes over the object passed in.
  TppPDFSettings* GetPDF() const { return const_cast<TppPDFSettings*>(&PDF); }
  void SetPDF(TppPDFSettings* v) { PDF.Assign(v); }
  TppEmailSettings* GetEmail() const { return const_cast<TppEmailSettings*>(&Email); }
  void SetEmail(TppEmailSettings* v) { Email.Assign(v); }
  TppPreviewFormSettings* GetPreview() const { return const_cast<TppPreviewFormSettings*>(&Preview); }
  void SetPreview(TppPreviewFormSettings* v) { Preview.Assign(v); }
  TppTextSearchSettings* GetSearch() const { return const_cast<TppTextSearchSettings*>(&Search); }
  void SetSearch(TppTextSearchSettings* v) { Search.Assign(v); }
  TppBackgroundPrintSettings* GetBackground() const { return const_cast<TppBackgroundPrintSettings*>(&Background); }
  void SetBackground(TppBackgroundPrintSettings* v) { Background.Assign(v); }
  TppOutlineSettings* GetOutline() const { return const_cast<TppOutlineSettings*>(&Outline); }
  void SetOutline(TppOutlineSettings* v) { Outline.Assign(v); }
  TppOutlineReportSettings* GetReportOutline() const { return const_cast<TppOutlineReportSettings*>(&ReportOutline); }
  void SetReportOutline(TppOutlineReportSettings* v) { ReportOutline.Assign(v); }
};

}  // namespace

// These names are what the stream holds. Note that Outline is published as GroupOutlineSettings,
// while OutlineSettings means ReportOutline. The extra parentheses around the definition keep the
// comma in the template arguments from splitting the macro argument.
IMPLEMENT_CLASSINFO(TSettingsHolder,
                    (TClassInfo::Define<TSettingsHolder, TComponent>("TSettingsHolder")
                         .Property("PDFSettings", &TSettingsHolder::GetPDF, &TSettingsHolder::SetPDF)
                         .Property("EmailSettings", &TSettingsHolder::GetEmail, &TSettingsHolder::SetEmail)
                         .Property("PreviewFormSettings", &TSettingsHolder::GetPreview, &TSettingsHolder::SetPreview)
                         .Property("TextSearchSettings", &TSettingsHolder::GetSearch, &TSettingsHolder::SetSearch)
                         .Property("BackgroundPrintSettings", &TSettingsHolder::GetBackground,
                                   &TSettingsHolder::SetBackground)
                         .Property("GroupOutlineSettings", &TSettingsHolder::GetOutline, &TSettingsHolder::SetOutline)
                         .Property("OutlineSettings", &TSettingsHolder::GetReportOutline,
                                   &TSettingsHolder::SetReportOutline)))

namespace {

class ppSettings : public ::testing::Test {
protected:
  // The reader creates components from the class name in the stream, so the holder class has to be
  // registered before anything is read.
  void SetUp() override { RegisterClass(TSettingsHolder::ClassInfo()); }
  void TearDown() override { UnRegisterClass(TSettingsHolder::ClassInfo()); }

  // Gives the binary form of the holder as a list of one component, which is the form Read
  // expects.
  static std::string Write(TSettingsHolder& holder) {
    TStringStream stream;
    {
      TWriter writer(stream);
      writer.WriteRootComponent(&holder);
      // ReadComponents goes on until it meets a list end, so the single component has to be
      // followed by one.
      writer.WriteListEnd();
      // The writer buffers its output. Without the flush the stream could still lack the last
      // bytes when DataString is taken.
      writer.FlushBuffer();
    }
    return stream.DataString();
  }
  static std::string AsText(const std::string& binary) {
    TStringStream input(binary), output;
    ObjectBinaryToText(input, output);
    return output.DataString();
  }
  // Reads a holder back into root, so that Loaded runs as for a template.
  static TSettingsHolder* Read(const std::string& binary, TComponent& root) {
    // The new holder belongs to root, so the returned pointer is valid only while root lives and
    // must not be deleted. The result stays null if no holder was read, which is why callers
    // assert on it first.
    TStringStream stream(binary);
    TReader reader(stream);
    TSettingsHolder* result = nullptr;
    reader.ReadComponents(&root, nullptr, [&](TComponent* c) { result = dynamic_cast<TSettingsHolder*>(c); });
    return result;
  }
  // Builds the input of Read from object text, for stored values that Write would never give.
  static std::string FromText(const std::string& text) {
    TStringStream input(text), output;
    ObjectTextToBinary(input, output);
    // The conversion yields just the object. The zero byte is the list end that Write adds with
    // WriteListEnd.
    output.WriteString(std::string(1, '\0'));
    return output.DataString();
  }
};

TEST_F(ppSettings, EverySettingRoundTripsThroughAStream) {
  TSettingsHolder original(nullptr);
  original.SetName("Holder");
  original.PDF.Author = "\xA7\x5C\xA4\x40";  // Big5 with trail bytes 0x5C and 0x40
  original.PDF.CompressionLevel = TppCompressionLevel::clMax;
  original.PDF.ScaleImages = false;
  original.PDF.Title = "Bill";
  original.Email.ReportFormat = "TextFile";
  original.Email.Recipients()->Add("a@example.com");
  original.Email.Body()->Add("line 1");
  original.Email.Body()->Add("");
  original.Email.Enabled = true;
  original.Email.PreviewInEmailClient = false;
  original.Email.HostAddress = "mail.example.com";
  original.Email.UserName = "fax";
  original.Preview.SetZoomPercentage(150);
  original.Preview.SetWindowState(TWindowState::wsMaximized);
  original.Search.CaseSensitive = true;
  original.Search.SetVisible(true);
  original.Search.DefaultString = "find";
  // Enabled has to come first, since SetActive(true) has no effect while the settings are
  // disabled.
  original.Background.SetEnabled(true);
  original.Background.SetActive(true);
  original.Outline.SetCreateNode(false);
  original.ReportOutline.SetEnabled(false);
  original.ReportOutline.SetCreatePageNodes(false);

  const std::string binary = Write(original);
  TComponent root(nullptr);
  TSettingsHolder* copy = Read(binary, root);
  ASSERT_NE(copy, nullptr);
  // Comparing the bytes of a second write covers all streamed properties at once. The text form is
  // printed on failure because the binary is hard to read.
  EXPECT_EQ(Write(*copy), binary) << AsText(binary);

  EXPECT_EQ(copy->PDF.Author, original.PDF.Author);
  EXPECT_EQ(copy->PDF.CompressionLevel, TppCompressionLevel::clMax);
  EXPECT_FALSE(copy->PDF.ScaleImages);
  EXPECT_EQ(copy->Email.ReportFormat, "TextFile");
  EXPECT_EQ(copy->Email.Body()->Text(), "line 1\r\n\r\n");
  EXPECT_EQ(copy->Email.Recipients()->Count(), 1);
  EXPECT_FALSE(copy->Email.PreviewInEmailClient);
  EXPECT_EQ(copy->Email.HostAddress, "mail.example.com");
  EXPECT_EQ(copy->Preview.GetZoomPercentage(), 150);
  // Nothing set this directly: SetZoomPercentage(150) also switched the zoom setting to
  // zsPercentage.
  EXPECT_EQ(copy->Preview.GetZoomSetting(), TppZoomSettingType::zsPercentage);
  EXPECT_EQ(copy->Preview.GetWindowState(), TWindowState::wsMaximized);
  EXPECT_TRUE(copy->Search.CaseSensitive);
  EXPECT_TRUE(copy->Search.GetVisible());
  EXPECT_EQ(copy->Search.DefaultString, "find");
  // Active is stored before Enabled and still reads back as stored.
  EXPECT_TRUE(copy->Background.GetActive());
  EXPECT_TRUE(copy->Background.GetEnabled());
  EXPECT_FALSE(copy->Outline.GetCreateNode());
  EXPECT_FALSE(copy->ReportOutline.GetEnabled());
  // Visible was not set either. It is false because the report outline was disabled.
  EXPECT_FALSE(copy->ReportOutline.GetVisible());
  EXPECT_FALSE(copy->ReportOutline.GetCreatePageNodes());
  // Reading tells no participant.
  EXPECT_EQ(copy->Notifications, 0);
}

TEST_F(ppSettings, ZoomSettingWrittenAfterAPercentageIsKept) {
  TSettingsHolder original(nullptr);
  original.SetName("Holder");
  original.Preview.SetZoomPercentage(80);
  // The order matters: SetZoomPercentage selects zsPercentage, so the page width has to be chosen
  // afterwards. Reading must keep that result as well, or the stored 80 would turn zsPageWidth
  // back into zsPercentage.
  original.Preview.SetZoomSetting(TppZoomSettingType::zsPageWidth);
  TComponent root(nullptr);
  TSettingsHolder* copy = Read(Write(original), root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Preview.GetZoomPercentage(), 80);
  EXPECT_EQ(copy->Preview.GetZoomSetting(), TppZoomSettingType::zsPageWidth);
}

TEST_F(ppSettings, PasswordIsReadButNeverWritten) {
  TSettingsHolder holder(nullptr);
  holder.SetName("Holder");
  holder.Email.Password = "s3cret-pw";
  const std::string binary = Write(holder);
  // Neither the value nor the property name may appear. The name is looked for in the text form,
  // where the property would be listed.
  EXPECT_EQ(binary.find("s3cret-pw"), std::string::npos);
  EXPECT_EQ(AsText(binary).find("Password"), std::string::npos);

  TComponent root(nullptr);
  // Stored data that does hold a password must still load, and the property after it must be read
  // correctly too.
  TSettingsHolder* copy = Read(FromText("object Holder: TSettingsHolder\r\n"
                                        "  EmailSettings.Password = 'old-pw'\r\n"
                                        "  EmailSettings.UserName = 'fax'\r\n"
                                        "end\r\n"),
                               root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Email.Password, "old-pw");
  EXPECT_EQ(copy->Email.UserName, "fax");
}

TEST_F(ppSettings, StoredActiveWithoutEnabledReadsAsInactive) {
  TComponent root(nullptr);
  // Active arrives before Enabled, when it cannot yet be judged. The outcome depends on both
  // stored values: with Enabled False it ends inactive, while the round trip test stores both as
  // True and ends active.
  TSettingsHolder* copy = Read(FromText("object Holder: TSettingsHolder\r\n"
                                        "  BackgroundPrintSettings.Active = True\r\n"
                                        "  BackgroundPrintSettings.Enabled = False\r\n"
                                        "end\r\n"),
                               root);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->Background.GetActive());
}

TEST_F(ppSettings, AssignCopiesOnlyFromItsOwnClass) {
  TppPDFSettings pdf;
  pdf.Title = "T";
  pdf.ShareImagesByName = false;
  TppPDFSettings pdfCopy;
  pdfCopy.Assign(&pdf);
  EXPECT_EQ(pdfCopy.Title, "T");
  EXPECT_FALSE(pdfCopy.ShareImagesByName);

  TppEmailSettings email;
  email.Password = "pw";
  email.Attachments()->Add("bill.pdf");
  TppEmailSettings emailCopy;
  emailCopy.Assign(&email);
  // Assign copies the password although streaming leaves it out, so a copy made in memory can
  // still log in.
  EXPECT_EQ(emailCopy.Password, "pw");
  EXPECT_EQ(emailCopy.Attachments()->Count(), 1);

  TppTextSearchSettings search;
  TppBackgroundPrintSettings background;
  TppOutlineSettings outline;
  TppOutlineReportSettings reportOutline;
  // A source of another settings class raises EConvertError instead of being ignored, so a wrong
  // assignment cannot go unnoticed.
  EXPECT_THROW(search.Assign(&pdf), EConvertError);
  EXPECT_THROW(email.Assign(&search), EConvertError);
  EXPECT_THROW(pdf.Assign(&email), EConvertError);
  EXPECT_THROW(background.Assign(&pdf), EConvertError);
  // A report's outline settings are not a group's, nor the other way round.
  EXPECT_THROW(outline.Assign(&reportOutline), EConvertError);
  EXPECT_THROW(reportOutline.Assign(&outline), EConvertError);
  // pdf was the target of a refused Assign above and must have kept its own values.
  EXPECT_EQ(pdf.Title, "T");
}

TEST_F(ppSettings, SettersKeepTheirRules) {
  TppPreviewFormSettings preview;
  int changes = 0;
  // An event pairs an object with one of its methods, so the counter has to be a TObject. Count
  // points to the local variable and must be set before the first event fires.
  struct TCounter : TObject {
    int* Count;
    void Changed(TObject*) { ++*Count; }
  } counter;
  counter.Count = &changes;
  preview.OnChange = TNotifyEvent(&counter, &TCounter::Changed);
  // The percentage is held within 25 to 250, so 10 becomes 25 and 400 below becomes 250. The first
  // call raises OnChange twice, as it changes both the percentage and the zoom setting.
  preview.SetZoomPercentage(10);
  EXPECT_EQ(preview.GetZoomPercentage(), 25);
  EXPECT_EQ(preview.GetZoomSetting(), TppZoomSettingType::zsPercentage);
  EXPECT_EQ(changes, 2);
  preview.SetZoomPercentage(400);
  EXPECT_EQ(preview.GetZoomPercentage(), 250);

  TppBackgroundPrintSettings background;
  // Fresh background settings are disabled, so the request is dropped without an exception.
  background.SetActive(true);
  EXPECT_FALSE(background.GetActive());

  TSettingsHolder holder(nullptr);
  holder.ReportOutline.SetEnabled(false);
  // A disabled report outline cannot be made visible. The holder hears of two changes over both
  // calls together.
  holder.ReportOutline.SetVisible(true);
  EXPECT_FALSE(holder.ReportOutline.GetVisible());
  EXPECT_EQ(holder.Notifications, 2);

  TppTextSearchSettings search;
  EXPECT_EQ(search.DefaultString, "<FindText>");
  search.SetEnabled(false);
  search.SetVisible(true);
  EXPECT_FALSE(search.GetVisible());
  // Asking for the settings dialog makes the search visible, even though SetVisible(true) was just
  // refused while it was disabled.
  search.SetShowSettingsDialog(true);
  EXPECT_TRUE(search.GetVisible());
}

TEST_F(ppSettings, EmailClearLeavesNoAddressOrLogin) {
  TppEmailSettings email;
  email.ReportFormat = "RTFFile";
  email.Recipients()->Add("a@example.com");
  email.Attachments()->Add("x.pdf");
  email.Enabled = true;
  email.Password = "pw";
  email.UserName = "u";
  email.SenderOption = false;
  // Clear goes back to defaults, which are not all empty: the format becomes "PDF" again and
  // SenderOption true. PreviewInEmailClient has to be false afterwards, though the test never sets
  // it.
  email.Clear();
  EXPECT_EQ(email.ReportFormat, "PDF");
  EXPECT_EQ(email.Recipients()->Count(), 0);
  EXPECT_EQ(email.Attachments()->Count(), 0);
  EXPECT_FALSE(email.Enabled);
  EXPECT_TRUE(email.Password.empty());
  EXPECT_TRUE(email.UserName.empty());
  EXPECT_FALSE(email.PreviewInEmailClient);
  EXPECT_TRUE(email.SenderOption);
}

}  // namespace
