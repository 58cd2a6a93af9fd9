#pragma once
#include <functional>

class TComponent;

// The report designer's window, modal: the report's bands and components as a
// tree, the published properties of the chosen one (nested objects such as
// Font as dotted names) in a table whose values can be edited, and a button
// that saves the template through `save`. Caption "ReruduDezuvev", 600 by 400
// at 100, 50. Needs a running QApplication.
void ShowDesignerWindow(TComponent& report, const std::function<void()>& save);
