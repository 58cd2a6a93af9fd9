/*
 * Keeps the process-wide hooks, title and termination flag behind static calls. A hook is copied
 * under the lock and called after the lock is released, so it may call these methods itself
 * without a deadlock. An exception passes from HandleException to its hook or to ShowException,
 * which ends in MessageBox; without a hook there, the text goes to stderr and the default button
 * is the answer.
 */
#include "platform/core/Application.h"

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Threads.h"

#include <atomic>
#include <filesystem>
#include <iostream>
#include <mutex>

namespace {

struct TApplicationState {
  std::mutex Lock;
  TApplication::TProcessMessagesHook ProcessMessages;
  TApplication::TMessageBoxHook MessageBox;
  TApplication::TExceptionHook OnException;
  std::string Title;
  // Atomic, because it is read and set without Lock, which guards the other members.
  std::atomic<bool> Terminated{false};
};

TApplicationState& State() {
  // Created on first use, so it is ready even when a static initialiser elsewhere calls in early.
  static TApplicationState state;
  return state;
}

// The default answer of a box without anyone to press a button.
int DefaultButton(int flags) {
  // Rows follow the button kinds 0 to 5. Boxes with fewer than three buttons repeat their last
  // one, so each default position has an answer.
  static constexpr int kButtons[][3] = {
      {IDOK, IDOK, IDOK},         {IDOK, IDCANCEL, IDCANCEL},   {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL},    {IDYES, IDNO, IDNO},          {IDRETRY, IDCANCEL, IDCANCEL},
  };
  int kind = flags & 0x0F;
  if (kind > 5) kind = 0;
  // MB_YESNO with MB_DEFBUTTON2 selects row 4, position 1, and answers IDNO.
  int which = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
  return kButtons[kind][which];
}

int WriteToStderr(const std::string& text, const std::string& caption, int flags) {
  // The terminal shows Unicode; the texts are in the code page.
  std::cerr << (caption.empty() ? "" : ToUTF8(caption) + ": ") << ToUTF8(text) << std::endl;
  return DefaultButton(flags);
}

}  // namespace

void TApplication::ProcessMessages() {
  // Runs before the hook, and also when no hook is set.
  CheckSynchronize();
  TProcessMessagesHook hook;
  {
    std::lock_guard guard(State().Lock);
    hook = State().ProcessMessages;
  }
  if (hook) hook();
}

void TApplication::SetProcessMessagesHook(TProcessMessagesHook hook) {
  std::lock_guard guard(State().Lock);
  State().ProcessMessages = std::move(hook);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, int flags) {
  TMessageBoxHook hook;
  {
    std::lock_guard guard(State().Lock);
    hook = State().MessageBox;
  }
  return hook ? hook(text, caption, flags) : WriteToStderr(text, caption, flags);
}

void TApplication::SetMessageBoxHook(TMessageBoxHook hook) {
  std::lock_guard guard(State().Lock);
  State().MessageBox = std::move(hook);
}

void TApplication::ShowException(const Exception& e) {
  std::string message = e.Message();
  if (!message.empty()) {
    std::size_t last = CharBoundary(message, message.size() - 1);
    // The stop is added after a multi-byte character or one that sorts above '.', so "Disk full"
    // gets one, while "Done!" and "Done." stay as they are.
    if (message.size() - last > 1 || static_cast<unsigned char>(message[last]) > '.') message += '.';
  }
  MessageBox(message, Title(), MB_OK | MB_ICONSTOP);
}

void TApplication::HandleException(const Exception& e) {
  if (dynamic_cast<const EAbort*>(&e)) return;
  TExceptionHook hook;
  {
    std::lock_guard guard(State().Lock);
    hook = State().OnException;
  }
  if (hook) hook(e);
  else ShowException(e);
}

void TApplication::SetOnException(TExceptionHook hook) {
  std::lock_guard guard(State().Lock);
  State().OnException = std::move(hook);
}

std::string TApplication::ExeName() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // If the link cannot be read the name is empty, and so are ExeFolder and the default title.
  return error ? std::string() : exe.string();
}

std::filesystem::path TApplication::ExeFolder() { return std::filesystem::path(ExeName()).parent_path(); }

std::string TApplication::Title() {
  {
    std::lock_guard guard(State().Lock);
    // An empty title counts as not set. The text is copied while the lock is still held.
    if (!State().Title.empty()) return State().Title;
  }
  return std::filesystem::path(ExeName()).stem().string();
}

void TApplication::SetTitle(const std::string& title) {
  std::lock_guard guard(State().Lock);
  State().Title = title;
}

void TApplication::Terminate() { State().Terminated = true; }
bool TApplication::Terminated() { return State().Terminated; }
