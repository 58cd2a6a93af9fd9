#pragma once
#include <functional>
#include <string>
#include <vector>

#include <QTableWidget>

class TObject;
class TppCustomReport;
struct TPropInfo;

// The published properties of one object of the report, in a table of name
// and value; owned settings objects (Font, Border ...) show their own
// properties under dotted names. Enumerations and Booleans are chosen from
// lists, colours by name, font names from the installed fonts, a data
// pipeline from the report's pipelines and a data field from the fields of
// the object's pipeline; other values are typed.
class TDesignPropertyGrid : public QTableWidget {
public:
  explicit TDesignPropertyGrid(TppCustomReport& aReport, QWidget* aParent = nullptr);

  // Shows an object's properties; none empties the table.
  void Show(TObject* aObject);
  TObject* Shown() const { return FObject; }
  // Shows the values again, as after a change elsewhere.
  void Refresh() { Show(FObject); }

  // The row of a property by its dotted name, or -1.
  int RowOf(const std::string& aPath) const;
  // Sets the property of a row from its text, as its editor does; a value
  // the property does not take is reported in a message box.
  void Edit(int aRow, const std::string& aText);

  // Runs an edit of the report, so that the window can record it.
  std::function<void(const std::function<void()>& aChange)> OnChange;
  // After an edit.
  std::function<void()> OnChanged;

private:
  struct TRow {
    std::string Path;
    TObject* Object;
    const TPropInfo* Info;
  };
  void Collect(TObject* aObject, const std::string& aPrefix, int aDepth);
  QWidget* Editor(int aRow);
  std::vector<std::string> Choices(const TRow& aRow, bool& aFixed) const;
  void SetValue(const TRow& aRow, const std::string& aText);

  TppCustomReport& FReport;
  TObject* FObject = nullptr;
  std::vector<TRow> FRows;
  bool FFilling = false;
};
