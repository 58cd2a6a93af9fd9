#pragma once
#include <filesystem>
#include <functional>
#include <string>

class Exception;

// Buttons, icons and answers of a message box, numbered as the system numbers them.
inline constexpr int MB_OK = 0x0000;
inline constexpr int MB_OKCANCEL = 0x0001;
inline constexpr int MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr int MB_YESNOCANCEL = 0x0003;
inline constexpr int MB_YESNO = 0x0004;
inline constexpr int MB_RETRYCANCEL = 0x0005;
inline constexpr int MB_ICONERROR = 0x0010;
inline constexpr int MB_ICONSTOP = MB_ICONERROR;
inline constexpr int MB_ICONQUESTION = 0x0020;
inline constexpr int MB_ICONWARNING = 0x0030;
inline constexpr int MB_ICONINFORMATION = 0x0040;
inline constexpr int MB_DEFBUTTON2 = 0x0100;
inline constexpr int MB_DEFBUTTON3 = 0x0200;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The application object's services that the runtime calls: the message loop,
// message boxes and the default exception handler. Headless, ProcessMessages does
// nothing and a message box writes "caption: text" to stderr and answers its default
// button; a user interface replaces both hooks.
class TApplication {
public:
  using TProcessMessagesHook = std::function<void()>;
  using TMessageBoxHook = std::function<int(const std::string& text, const std::string& caption, int flags)>;
  using TExceptionHook = std::function<void(const Exception& e)>;

  static void ProcessMessages();
  static void SetProcessMessagesHook(TProcessMessagesHook hook);

  static int MessageBox(const std::string& text, const std::string& caption, int flags);
  static void SetMessageBoxHook(TMessageBoxHook hook);

  // Shows the message in an error box, with a full stop added when it ends in another character.
  static void ShowException(const Exception& e);
  // The default handler: EAbort is silent; otherwise OnException when set, else ShowException.
  static void HandleException(const Exception& e);
  static void SetOnException(TExceptionHook hook);

  // The running program's file and its title (the file name without extension unless set).
  static std::string ExeName();
  // The folder of the running program, where its settings and data files live.
  static std::filesystem::path ExeFolder();
  static std::string Title();
  static void SetTitle(const std::string& title);

  static void Terminate();
  static bool Terminated();
};

// Under the class library's name, so that Application::ProcessMessages() reads as there.
using Application = TApplication;
