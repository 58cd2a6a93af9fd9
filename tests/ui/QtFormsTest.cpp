/*
 * Checks which form class each dialog role gets. Without a display RegisterQtForms declines and
 * the headless classes stay; with one it puts the Qt windows in their place, and UnregisterQtForms
 * brings the headless ones back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "ui/AutoSearchDialogWindow.h"
#include "ui/CancelDialogWindow.h"
#include "ui/NoDataDialogWindow.h"
#include "ui/PreviewWindow.h"
#include "ui/PrintDialogWindow.h"
#include "ui/QtForms.h"
#include "ui/TemplateErrorDialogWindow.h"
#include "report/page/ppDevice.h"
#include "report/model/ppHeadlessForms.h"

namespace {

// Clears the variables that name a display for the test and restores them after.
class TNoDisplay {
public:
  TNoDisplay() {
    for (const char* name : kNames) {
      // The value is copied before unsetenv, which may invalidate the pointer from getenv.
      if (const char* value = std::getenv(name)) FSaved[name] = value;
      unsetenv(name);
    }
  }
  ~TNoDisplay() {
    // Variables that were unset before have no entry here and so stay unset.
    for (const auto& [name, value] : FSaved) setenv(name.c_str(), value.c_str(), 1);
  }

private:
  static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  std::map<std::string, std::string> FSaved;
};

TEST(QtForms, WindowsReplaceTheHeadlessFormsOnlyWithADisplay) {
  {
    // Its life ends with this block, before the next registration, which needs the display
    // variables back.
    const TNoDisplay none;
    EXPECT_FALSE(RegisterQtForms());
    for (const auto& [role, form] : ppHeadlessFormClasses()) EXPECT_EQ(ppGetFormClass(*role), form) << role->ClassName();
  }
  ASSERT_TRUE(RegisterQtForms());
  const std::pair<const TClassInfo*, const TClassInfo*> windows[] = {
      {&TppCustomPreviewer::ClassInfo(), &TppQtPreviewer::ClassInfo()},
      {&TppCustomPrintDialog::ClassInfo(), &TppQtPrintDialog::ClassInfo()},
      {&TppCustomCancelDialog::ClassInfo(), &TppQtCancelDialog::ClassInfo()},
      {&TppCustomAutoSearchDialog::ClassInfo(), &TppQtAutoSearchDialog::ClassInfo()},
      {&TppCustomNoDataDialog::ClassInfo(), &TppQtNoDataDialog::ClassInfo()},
      {&TppCustomTemplateErrorDialog::ClassInfo(), &TppQtTemplateErrorDialog::ClassInfo()},
  };
  for (const auto& [role, form] : windows) EXPECT_EQ(ppGetFormClass(*role), form) << role->ClassName();
  // The Screen device must be known by name once the windows are registered.
  EXPECT_NE(ppDeviceClassForName("Screen"), nullptr);
  // The roles without a window keep their headless form.
  EXPECT_EQ(ppGetFormClass(TppCustomTemplateDialog::ClassInfo()), &TppHeadlessTemplateDialog::ClassInfo());

  UnregisterQtForms();
  for (const auto& [role, form] : ppHeadlessFormClasses()) EXPECT_EQ(ppGetFormClass(*role), form) << role->ClassName();
}

}  // namespace
