#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/core/Application.h"

// Runs aStep as soon as the event loop of a modal run turns, while aWidget is up.
inline void WhenShown(QWidget& aWidget, std::function<void()> aStep) {
  QTimer::singleShot(0, &aWidget, std::move(aStep));
}

// Runs aStep once aReady holds, looking every 20 ms while event loops turn;
// after 20 seconds the test fails and aStep does not run.
inline void WhenReady(std::function<bool()> aReady, std::function<void()> aStep) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [=] {
    const bool ready = aReady();
    if (!ready && ++*tries < 1000) return;
    timer->stop();
    timer->deleteLater();
    if (ready) aStep();
    else ADD_FAILURE() << "the window was not ready in time";
  });
  timer->start(20);
}

// Saves a picture of a window under the build tree's "screenshots" folder.
inline void SaveScreenshot(QWidget& aWindow, const std::string& aName) {
  const std::filesystem::path folder = std::filesystem::path(FAXBILL_BUILD_DIR) / "screenshots";
  std::filesystem::create_directories(folder);
  aWindow.grab().save(QString::fromStdString((folder / (aName + ".png")).string()));
}

// A child of a window by its object name; a missing one ends the test.
template <class T>
T* Child(QWidget& aWindow, const char* aName) {
  T* child = aWindow.findChild<T*>(QString::fromLatin1(aName));
  if (!child) throw std::runtime_error(std::string("no child ") + aName);
  return child;
}

// The action of a window by its text.
inline QAction* ActionNamed(QWidget& aWindow, const QString& aText) {
  for (QAction* action : aWindow.findChildren<QAction*>())
    if (action->text() == aText) return action;
  return nullptr;
}

// Collects the texts of the message boxes shown meanwhile; each is answered OK.
class TMessageBoxLog {
public:
  TMessageBoxLog() {
    Application::SetMessageBoxHook([this](const std::string& aText, const std::string&, int) {
      Texts.push_back(aText);
      return IDOK;
    });
  }
  ~TMessageBoxLog() { Application::SetMessageBoxHook(nullptr); }
  std::vector<std::string> Texts;
};
