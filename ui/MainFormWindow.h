#pragma once
#include <string>
#include <vector>

// What the main form's window shows and calls. Texts are in the active code page.
class TMainFormModel {
public:
  virtual ~TMainFormModel() = default;
  virtual int Kind() const = 0;
  virtual void SetKind(int value) = 0;
  virtual std::string BillNumber() const = 0;
  virtual void SetBillNumber(const std::string& value) = 0;
  virtual int Mode() const = 0;
  virtual void SetMode(int value) = 0;
  virtual std::string FaxNumber() const = 0;
  // The two buttons; an error shows in a message box and the window stays.
  virtual void Export() = 0;
  virtual void Design() = 0;
  // Whether the form has closed (after an export that returned normally).
  virtual bool Closed() const = 0;
};

// Whether a window can open: a display or a Qt platform is named by the environment.
bool DisplayAvailable();

// Shows the main window ("FormQuillet": kind, bill number, fax number, export
// button, mode, designer button) and runs the message loop until it closes;
// with exportOnShow the export starts as soon as the window is shown. Returns 0.
int RunMainFormWindow(TMainFormModel& model, bool exportOnShow);
