#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "platform/core/Application.h"

// Runs aStep as soon as the event loop of a modal run turns, while aWidget is up.
inline void WhenShown(QWidget& aWidget, std::function<void()> aStep) {
  QTimer::singleShot(0, &aWidget, std::move(aStep));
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
